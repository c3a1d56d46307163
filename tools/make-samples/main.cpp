// Build tool: lays the sample files into a program folder.
//   kalvor-make-samples <program folder>

#include "tools/make-samples/SampleFiles.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
        return 2;
    }
    std::string error;
    if (!WriteSampleFiles(argv[1], error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    return 0;
}
