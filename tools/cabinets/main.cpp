// korvane-cabdata: writes the cabinet kernel's data tables as C++ source.
//   korvane-cabdata <output file>
// The file is committed (dsp/src/VaneCabinetData_DSP.cpp); a test checks that
// it equals what this program writes.
#include "tools/cabinets/CabinetModel.h"

#include <cstdio>
#include <exception>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvane-cabdata <output file>\n");
        return 2;
    }
    try {
        const std::string text = korvane_tools::cabinets::writeDataSource();
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::fprintf(stderr, "korvane-cabdata: cannot write %s\n", argv[1]);
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvane-cabdata: %s\n", error.what());
        return 1;
    }
    return 0;
}
