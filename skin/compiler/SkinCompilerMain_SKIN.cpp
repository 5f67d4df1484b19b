// korvane-skinc SOURCE_FOLDER FONT_FOLDER OUT.zrc: compiles the skin source
// into the bundle's resource container. Fails, writing nothing, on any
// error in the source (a manifest ID without definition, a reference to an
// undefined ID, a record a class cannot read); controls of classes not
// registered are left out and listed.
#include "gp/src/Files/FileTypeManager_GP.h"
#include "skin/compiler/SkinCompiler_SKIN.h"
#include "xgl/src/Controls/StandardControls_XGL.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: korvane-skinc SOURCE_FOLDER FONT_FOLDER OUT.zrc\n");
        return 2;
    }
    korvane_skin::SkinSource source;
    source.loadFolder(argv[1]);
    source.check();
    for (const std::string& error : source.getErrors())
        std::fprintf(stderr, "korvane-skinc: %s\n", error.c_str());
    if (!source.getErrors().empty())
        return 1;
    QZ::XGL::registerStandardControls();
    QZ::GP::FileTypeManager::init();
    korvane_skin::SkinCompiler compiler(source, argv[2]);
    const bool ok = compiler.build() && compiler.writeContainer(argv[3]);
    for (const std::string& note : compiler.getLeftOut())
        std::fprintf(stderr, "korvane-skinc: %s\n", note.c_str());
    for (const std::string& error : compiler.getErrors())
        std::fprintf(stderr, "korvane-skinc: %s\n", error.c_str());
    QZ::GP::FileTypeManager::deInit();
    return ok ? 0 : 1;
}
