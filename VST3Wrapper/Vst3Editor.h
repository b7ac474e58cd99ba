#pragma once
// The bridge's editor view: opens the VST 2.4 plug-in's editor as a child of
// the host's X11 window, reports its size, asks the host's frame to follow
// the editor's size, and idles the editor from the host's run loop, since a
// plug-in's X events are handled inside effEditIdle.

#include "VST3Wrapper/Vst2BridgeImpl.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace pelm::vst3wrapper {

class Vst3Editor : public Steinberg::Vst::EditorView,
                   public Steinberg::IPlugViewContentScaleSupport,
                   public Steinberg::Linux::ITimerHandler,
                   public HostWindowResizer {
public:
    static constexpr Steinberg::uint32 kIdleMilliseconds = 16;

    Vst3Editor(Steinberg::Vst::EditController* controller, Vst2BridgeImpl& impl);
    ~Vst3Editor() override;

    // IPlugView
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;
    Steinberg::tresult PLUGIN_API onWheel(float) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16, Steinberg::int16, Steinberg::int16) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16, Steinberg::int16, Steinberg::int16) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect*) override { return Steinberg::kResultFalse; }

    // IPlugViewContentScaleSupport: the plug-in's editor scales itself.
    Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor) override { return Steinberg::kResultFalse; }

    // Linux::ITimerHandler: the editor's idle while it is open.
    void PLUGIN_API onTimer() override;

    // HostWindowResizer: the plug-in's size requests go to the host's frame.
    bool ResizeHostWindow(int width, int height) override;

    OBJ_METHODS(Vst3Editor, Steinberg::Vst::EditorView)
    DEFINE_INTERFACES
        DEF_INTERFACE(Steinberg::IPlugViewContentScaleSupport)
        DEF_INTERFACE(Steinberg::Linux::ITimerHandler)
    END_DEFINE_INTERFACES(Steinberg::Vst::EditorView)
    REFCOUNT_METHODS(Steinberg::Vst::EditorView)

private:
    void startIdleTimer();
    void stopIdleTimer();

    Vst2BridgeImpl& m_impl;
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> m_runLoop;
    bool m_timerRegistered = false;
};

}  // namespace pelm::vst3wrapper
