// The libFuzzer entry point of one target, chosen by KALVOR_FUZZ_TARGET.

#include "fuzz/FuzzTargets.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const kalvor::fuzz::Target* g_target = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    // The measurement document owns panel widgets: one offscreen application
    // for the whole run, with no command-line arguments of libFuzzer's.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    static QApplication app(qtArgc, qtArgv);

    for (const auto& target : kalvor::fuzz::Targets())
        if (std::strcmp(target.name, KALVOR_FUZZ_TARGET) == 0)
            g_target = &target;
    if (!g_target) {
        std::fprintf(stderr, "no fuzz target named %s\n", KALVOR_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_target->run(std::span<const uint8_t>(data, size));
    return 0;
}
