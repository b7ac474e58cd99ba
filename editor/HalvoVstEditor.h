#pragma once
// The Halvo edition's editor object and the factory the module hands the
// plug-in.

#include <memory>

#include "editor/Z4410VstEditor.h"

class CQelBmp;

namespace pelm::z4410 {
class EditorPort;
}

namespace pelm::z4410::halvo {

class CHalvoVst;

// The panel behind every other layer: the main background picture.
class CHalvoBackLayerShell : public CZ4410LayerBase {
public:
    bool OnCreate() override;
};

class CHalvoVstEditor : public CZ4410VstEditor {
public:
    explicit CHalvoVstEditor(CHalvoVst* plugin);
    ~CHalvoVstEditor() override;

protected:
    std::unique_ptr<CZ4410LayerBase> CreateBackLayer() override;
};

// The skin image the instances of the process share, loaded by the first
// editor and freed with the last: the "_2x" image, else the plain one
// enlarged twice; empty when neither exists.
CQelBmp* GetSharedSkin(const char* name);
// How many times the shared skins were loaded (once per process lifetime of
// the set, whatever the number of instances).
int32_t GetSharedSkinLoadCount();

// The factory Halvo.so hands every instance.
EditorPort* CreateHalvoEditor(CHalvoVst* plugin);

}  // namespace pelm::z4410::halvo
