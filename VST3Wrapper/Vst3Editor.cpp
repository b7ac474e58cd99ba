/*
 * Implements the bridge's editor view for the VST 2.4 plug-in. Attaching opens the plug-in's
 * editor in the host's X11 window and makes this view the impl's resizer, so the plug-in's size
 * requests reach the host frame through ResizeHostWindow. While the editor is open, a timer on the
 * frame's run loop sends effEditIdle. The timer is stopped before the frame changes and on
 * removal, and restarted in setFrame while attached.
 */
#include "VST3Wrapper/Vst3Editor.h"

#include <cstring>

using namespace Steinberg;

namespace pelm::vst3wrapper {

Vst3Editor::Vst3Editor(Vst::EditController* controller, Vst2BridgeImpl& impl) : EditorView(controller), m_impl(impl)
{
}

Vst3Editor::~Vst3Editor()
{
    stopIdleTimer();
    // The resizer is cleared only while it still names this view, so a newer view's registration
    // survives.
    if (m_impl.resizer == this)
        m_impl.resizer = nullptr;
}

tresult PLUGIN_API Vst3Editor::isPlatformTypeSupported(FIDString type)
{
    return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API Vst3Editor::attached(void* parent, FIDString type)
{
    if (!parent || isPlatformTypeSupported(type) != kResultTrue)
        return kResultFalse;
    EditorView::attached(parent, type);
    m_impl.resizer = this;
    // The X11 window id travels as a pointer-sized integer.
    bool opened = m_impl.openVst2Editor(reinterpret_cast<uintptr_t>(parent));
    if (m_impl.editorOpen)
        startIdleTimer();
    return opened ? kResultOk : kResultFalse;
}

tresult PLUGIN_API Vst3Editor::removed()
{
    stopIdleTimer();
    if (isAttached() && m_impl.editorOpen)
        m_impl.closeVst2Editor();
    if (m_impl.resizer == this)
        m_impl.resizer = nullptr;
    return EditorView::removed();
}

tresult PLUGIN_API Vst3Editor::getSize(ViewRect* size)
{
    ERect editor {};
    if (!size || !m_impl.editorRect(editor))
        return kResultFalse;
    *size = ViewRect(0, 0, editor.right - editor.left, editor.bottom - editor.top);
    return kResultOk;
}

tresult PLUGIN_API Vst3Editor::onSize(ViewRect* newSize)
{
    if (!newSize)
        return kInvalidArgument;
    EditorView::onSize(newSize);
    return kResultOk;
}

tresult PLUGIN_API Vst3Editor::setFrame(IPlugFrame* frame)
{
    // The timer is unregistered from the current run loop before the frame, and with it the run
    // loop, is replaced.
    stopIdleTimer();
    EditorView::setFrame(frame);
    m_runLoop = frame ? FUnknownPtr<Linux::IRunLoop>(frame).getInterface() : nullptr;
    // Hosts set the frame before or after attached, or replace it while the
    // view is attached: an open editor is idled from whichever run loop the
    // frame now offers.
    if (isAttached() && m_impl.editorOpen && m_impl.resizer == this)
        startIdleTimer();
    return kResultOk;
}

void PLUGIN_API Vst3Editor::onTimer()
{
    if (m_impl.editorOpen)
        m_impl.dispatch(effEditIdle);
}

bool Vst3Editor::ResizeHostWindow(int width, int height)
{
    if (!plugFrame)
        return false;
    ViewRect size(0, 0, width, height);
    // Only kResultTrue counts as success; kResultOk from the frame returns false.
    return plugFrame->resizeView(this, &size) == kResultTrue;
}

void Vst3Editor::startIdleTimer()
{
    if (m_timerRegistered || !m_runLoop)
        return;
    // A failed registration leaves the flag false, so a later call tries again.
    m_timerRegistered = m_runLoop->registerTimer(this, kIdleMilliseconds) == kResultOk;
}

void Vst3Editor::stopIdleTimer()
{
    if (!m_timerRegistered)
        return;
    m_timerRegistered = false;
    if (m_runLoop)
        m_runLoop->unregisterTimer(this);
}

}  // namespace pelm::vst3wrapper
