// gear-sheet: contact sheets of the gear panels for a person to judge. Every
// form of the named skin source files (amplifiers, drive pedals, cabinets)
// drawn offscreen on the built skin, a gear's small, mid and big panel side
// by side in one row, and the picture strips named after them with every
// frame in a grid, shown twice as large.
//
//   gear-sheet OUT_FOLDER SKIN_CONTAINER SKIN_SOURCE_DIR [FILE.skin=NAME ...] [NAME=ID,ID,...]
//              [strips=ID,ID,...]
//
// writes NAME-sheet.png for each file (its forms) or list of form IDs, and
// gear-pictures.png for the strips.
#include "gp/src/Common/Region_GP.h"
#include "skin/compiler/SkinFormRender_SKIN.h"
#include "skin/compiler/SkinSource_SKIN.h"
#include "tools/common/PicturePng.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"
#include "xgl/src/Controls/StandardControls_XGL.h"
#include "xgl/src/Resources/PictureManager_XGL.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace QZ;

namespace {

constexpr int32_t kGap = 12;
constexpr uint32_t kSheetBackground = 0xFF2B2B30u;

struct SheetModule : UIA::AppModule {
    bool init() override { return true; }
    void deInit(bool) override {}
};

// Rows of pictures, each row left to right, rows top to bottom.
using Rows = std::vector<std::vector<std::shared_ptr<UIA::Picture>>>;

bool writeSheet(const Rows& rows, const std::filesystem::path& path)
{
    int32_t width = 0, height = kGap;
    for (const auto& row : rows) {
        int32_t w = kGap, h = 0;
        for (const auto& p : row) {
            w += p->getWidth() + kGap;
            h = std::max(h, p->getHeight());
        }
        width = std::max(width, w);
        height += h + kGap;
    }
    UIA::Picture sheet;
    if (rows.empty() || !sheet.setSize(width, height, true))
        return false;
    sheet.clear(kSheetBackground);
    int32_t y = kGap;
    for (const auto& row : rows) {
        int32_t x = kGap, h = 0;
        for (const auto& p : row) {
            sheet.copyArea(x, y, p->getWidth(), p->getHeight(), *p, 0, 0);
            x += p->getWidth() + kGap;
            h = std::max(h, p->getHeight());
        }
        y += h + kGap;
    }
    return korvane_tools::writePicturePng(sheet, path.string());
}

// The forms a skin file defines, in its order.
std::vector<uint32_t> formsOf(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    korvane_skin::SkinSource source;
    source.parse(text.str(), file.filename().string());
    std::vector<uint32_t> ids;
    for (const korvane_skin::FormDef& form : source.getForms())
        ids.push_back(form.id);
    return ids;
}

// Each gear's panels in one row: a small panel (40 high) starts a new row.
Rows formRows(const std::vector<uint32_t>& ids)
{
    Rows rows;
    for (uint32_t id : ids) {
        auto picture = std::make_shared<UIA::Picture>();
        if (!korvane_skin::renderSkinForm(id, *picture)) {
            std::fprintf(stderr, "gear-sheet: form %u cannot be drawn\n", id);
            continue;
        }
        if (rows.empty() || picture->getHeight() <= 40 || rows.back().size() >= 3)
            rows.emplace_back();
        rows.back().push_back(picture);
    }
    return rows;
}

std::vector<uint32_t> idList(const std::string& text)
{
    std::vector<uint32_t> ids;
    std::stringstream words(text);
    for (std::string id; std::getline(words, id, ',');)
        ids.push_back(uint32_t(std::stoul(id)));
    return ids;
}

// Every frame of a picture strip, twice as large, eight to a row.
void addStrip(Rows& rows, XGL::PictureManager& pictures, uint32_t id)
{
    const UIA::Picture* strip = pictures.allocResource(id, true);
    if (!strip) {
        std::fprintf(stderr, "gear-sheet: picture %u is missing\n", id);
        return;
    }
    const int32_t w = strip->getAnimationWidth(), h = strip->getAnimationHeight();
    const uint32_t frames = std::max(1u, strip->getNumAnimations());
    rows.emplace_back();
    for (uint32_t k = 0; k < frames; ++k) {
        UIA::Picture frame;
        frame.setSize(w, h, true);
        frame.clear(kSheetBackground);
        frame.putPicture(0, 0, *strip, k, nullptr);
        auto big = std::make_shared<UIA::Picture>();
        big->setSize(2 * w, 2 * h, true);
        for (int32_t y = 0; y < 2 * h; ++y)
            for (int32_t x = 0; x < 2 * w; ++x)
                big->setPixelUC(x, y, frame.getPixel(x / 2, y / 2));
        if (rows.back().size() >= 8)
            rows.emplace_back();
        rows.back().push_back(big);
    }
    pictures.releaseResource(id);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: gear-sheet OUT_FOLDER SKIN_CONTAINER SKIN_SOURCE_DIR [FILE.skin=NAME ...] "
                             "[strips=ID,...]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    SheetModule module;
    if (!UIA::s_theResourceMap.addResourcesFromContainerPath(argv[2])) {
        std::fprintf(stderr, "gear-sheet: cannot read the skin %s\n", argv[2]);
        return 1;
    }
    GP::Region::init();
    XGL::registerStandardControls();
    std::filesystem::create_directories(folder);
    int result = 0;
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string name = arg.substr(0, eq), value = arg.substr(eq + 1);
        if (name == "strips") {
            XGL::PictureManager pictures;
            pictures.init(1);
            Rows rows;
            for (uint32_t id : idList(value))
                addStrip(rows, pictures, id);
            pictures.deInit();
            if (!writeSheet(rows, folder / "gear-pictures.png"))
                result = 1;
            continue;
        }
        const bool file = name.size() > 5 && name.substr(name.size() - 5) == ".skin";
        const std::filesystem::path path = std::filesystem::path(argv[3]) / name;
        if (file && !std::filesystem::exists(path))
            continue; // a file another change has not brought yet
        const std::string sheet = file ? value : name;
        if (!writeSheet(formRows(file ? formsOf(path) : idList(value)), folder / (sheet + "-sheet.png"))) {
            std::fprintf(stderr, "gear-sheet: cannot write %s-sheet.png\n", sheet.c_str());
            result = 1;
        }
    }
    UIA::s_theResourceMap.clear();
    GP::Region::deInit();
    return result;
}
