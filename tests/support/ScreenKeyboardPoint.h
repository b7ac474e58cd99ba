#pragma once
// Where the window tests press a key of the main panel's on-screen keyboard:
// middle C's white key, low enough to miss the black keys, in the editor's
// own pixels at the view scale it opens with (half the panel's size).

#include <cstdint>

namespace halvo::test {

struct EditorPoint {
    int32_t x;
    int32_t y;
};

// Panel pixels (1164, 1366) at view scale 0.5.
constexpr EditorPoint kMiddleCKeyOnOpenedEditor{582, 683};

}  // namespace halvo::test
