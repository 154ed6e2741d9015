// Writes the program's icon files for the desktop at build time:
//   quorvia_icongen <folder>   writes quorvia.svg, quorvia-48.png and quorvia-256.png

#include "app/ProgramIcon.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    std::ofstream svg(folder + "quorvia.svg", std::ios::binary);
    svg << quorvia::ProgramIconSvg();
    svg.close();
    bool ok = bool(svg);
    for (const int size : {48, 256})
        ok = ok && quorvia::ProgramIconImage(size).save(
                       QString::fromStdString(folder + "quorvia-" + std::to_string(size) + ".png"),
                       "PNG");
    if (!ok)
        std::fprintf(stderr, "%s: cannot write the icons into %s\n", argv[0], argv[1]);
    return ok ? 0 : 1;
}
