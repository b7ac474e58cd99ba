#pragma once
// The base of the editor's layers: the operations the editor's refresh tick
// carries the plug-in's notifications out as. Each layer acts on the ones it
// shows and leaves the others alone.

#include <cstdint>

#include "gui/QelWindowLayer.h"

namespace pelm::z4410 {

class CZ4410LayerBase : public CQelWindowLayer {
public:
    CZ4410LayerBase() = default;

    virtual void SetParameterValue(int32_t /*hostIndex*/, float /*value*/) {}
    virtual void NotifyProgramSelected(int32_t /*program*/, bool /*refresh*/) {}
    virtual void ShowProgramName() {}
    virtual void RefreshBrowser() {}
    virtual void FreezeBackLayer(bool /*frozen*/) {}
    virtual void RefreshAllLayers() {}
    virtual void ShowGlobalValue(int32_t /*index*/) {}
    virtual void ShowControllerNumber(int32_t /*param*/) {}
    virtual void ShowKeyDown(int32_t /*key*/) {}
    virtual void ShowKeyUp(int32_t /*key*/) {}
    virtual void AssignLearnController(int32_t /*controller*/, int32_t /*value*/) {}
    virtual void NotifyTempo(float /*bpm*/) {}
    virtual void NotifyEditFlagCleared() {}
    virtual void OnCablesChanged() {}
};

}  // namespace pelm::z4410
