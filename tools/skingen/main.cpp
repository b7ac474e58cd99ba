// skingen: draws the editor's skin images from resources/skin/manifest.
//
//   skingen <manifest> <output folder> [--table <header>] [--preview <folder>] [--check]
//
// --check only checks the manifest against the skin's rules.

#include "Generator.h"
#include "Rules.h"

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv)
{
    // Exit code 2 marks usage errors, apart from 1 for broken rules or failures.
    if (argc < 3) {
        fprintf(stderr, "usage: skingen <manifest> <output folder> [--table <header>] [--preview <folder>] [--check]\n");
        return 2;
    }
    skingen::Options options;
    options.outDir = argv[2];
    bool checkOnly = false;
    // Options may come in any order after the two fixed arguments. A --table or --preview with no
    // value after it falls through to the unknown-argument error.
    for (int i = 3; i < argc; ++i) {
        if (!strcmp(argv[i], "--table") && i + 1 < argc)
            options.tableHeader = argv[++i];
        else if (!strcmp(argv[i], "--preview") && i + 1 < argc)
            options.previewDir = argv[++i];
        else if (!strcmp(argv[i], "--check"))
            checkOnly = true;
        else {
            fprintf(stderr, "skingen: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    // Any exception from loading the manifest or generating the images is printed and exits with
    // 1.
    try {
        const skingen::Manifest manifest = skingen::LoadManifest(argv[1]);
        // With --check nothing is generated and the other options are unused; every problem is
        // printed, and any problem exits with 1.
        if (checkOnly) {
            const auto problems = skingen::CheckRules(manifest);
            for (const auto& p : problems)
                fprintf(stderr, "skingen: %s\n", p.c_str());
            return problems.empty() ? 0 : 1;
        }
        skingen::Generate(manifest, options);
    } catch (const std::exception& error) {
        fprintf(stderr, "skingen: %s\n", error.what());
        return 1;
    }
    return 0;
}
