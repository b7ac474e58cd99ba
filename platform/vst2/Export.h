#pragma once
// Symbol visibility of the plug-in modules: everything is hidden except the
// entry points marked here (the module's version script enforces the same).

#if defined(__GNUC__)
#define VST_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define VST_EXPORT extern "C"
#endif

// `main` is the entry's second, historical name. It is defined as an alias of
// VSTPluginMain in assembly so that no C++ function is literally named main.
#define VST_MAIN_ALIAS(entry) __asm__(".globl main\n.set main, " #entry "\n.type main, @function\n")
