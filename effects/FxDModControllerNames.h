#pragma once
// Display names of MIDI controllers: "CC" with the number right-aligned in two
// places ("CC 3", "CC16", "CC100"), then ":" and the name for the named ones
// ("CC 1:Modulation"). The effect unit names its controller sources with the
// first 96 rows; the plug-in's global settings build their tables from the same
// rows.

#include <array>
#include <cstdint>

namespace pelm::synth {

// Controllers 0..95 can drive a dynamic-modulation source.
inline constexpr int kFxControllerNameCount = 96;

using FxControllerNameRow = std::array<char, 32>;

struct FxNamedController {
    int number;
    const char* name;
};

inline constexpr FxNamedController kFxNamedControllers[] = {
    {0, "Bank Select"},   {1, "Modulation"},    {2, "Breath"},           {4, "Foot Ctrl"},   {5, "Porta Time"},
    {6, "Data Entry"},    {7, "Volume"},        {10, "Pan"},             {11, "Expression"}, {12, "FX 1 Ctrl"},
    {13, "FX 2 Ctrl"},    {64, "Damper Pedal"}, {65, "Porta Switch"},    {66, "Sostenuto Pedal"},
    {67, "Soft Pedal"},   {91, "FX 1 Depth"},   {92, "FX 2 Depth"},      {93, "FX 3 Depth"}, {94, "FX 4 Depth"},
    {95, "FX 5 Depth"},
};

// The name after the colon ("Modulation"), or null for an unnamed controller.
constexpr const char* NamedControllerName(int controller) {
    for (const FxNamedController& entry : kFxNamedControllers)
        if (entry.number == controller) return entry.name;
    return nullptr;
}

// The row of controller 0..999 (numbers from 100 take three places).
constexpr FxControllerNameRow MakeControllerNameRow(int controller) {
    FxControllerNameRow row{};
    int length = 0;
    row[length++] = 'C';
    row[length++] = 'C';
    if (controller >= 100) row[length++] = static_cast<char>('0' + controller / 100 % 10);
    row[length++] = controller >= 10 ? static_cast<char>('0' + controller / 10 % 10) : ' ';
    row[length++] = static_cast<char>('0' + controller % 10);
    if (const char* name = NamedControllerName(controller)) {
        row[length++] = ':';
        for (int i = 0; name[i] != '\0' && length < 31; ++i) row[length++] = name[i];
    }
    return row;
}

using FxControllerNameRows = std::array<FxControllerNameRow, kFxControllerNameCount>;
extern const FxControllerNameRows FxControllerNameTable;

// The row of controller 0..95 and "CC None" for 96 and above (127 is "none"), at most
// length - 1 characters and a terminator. A negative controller, a null text or a length
// below 1 writes nothing.
void GetCcName(int32_t controller, char* text, int32_t length);

}  // namespace pelm::synth
