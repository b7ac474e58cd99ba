/*
 * Function-local statics give each damping knob one range, built on first use and shared
 * afterwards.
 */
#include "fxeditor/FxDampCurves.h"

namespace pelm::z4410::fx {

const LogKnobRange& HighDampRange()
{
    static const LogKnobRange range = MakeLogKnobRange(20.0f, 20001.0f);
    return range;
}

const LogKnobRange& LowDampRange()
{
    static const LogKnobRange range = MakeLogKnobRange(1.0f, 5300.0f);
    return range;
}

}  // namespace pelm::z4410::fx
