// scripts/check-names on small source trees: the window's control names stay
// in the window, every control kind of the window is covered, and no include
// walks around the layers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/CliRun.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

struct File {
    const char* path;
    const char* text;
};

// A tree that passes: the window names its controls, its tests use them,
// the core speaks the domain and includes by layer.
const std::vector<File> kCleanTree = {
    {"app/Unit1.h", "class TForm1 {\n    QSpinBox* UpDown1 = nullptr;\n    QPushButton* btn_StartFlux = nullptr;\n};\n"},
    {"app/Unit1_Capture.cpp", "void Step() { n.StepPostfix(form.UpDown1->value()); }\n"},
    {"tests/gui/test_capture.cpp", "void Arrows() { f.UpDown1->stepUp(); }\n"},
    {"capture/DiskNaming.h", "struct DiskNaming {\n    int postfixNumber = 1;\n    void StepPostfix(int delta);\n};\n"},
    {"image/DiskImage.cpp", "#include \"image/DiskImage.h\"\n#include <vector>\n"},
};

void Write(const fs::path& root, const File& f) {
    const fs::path p = root / f.path;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::app) << f.text;
}

TEST(CheckNames, FailsOnControlNamesOutsideTheWindowAndOnIncludesAroundTheLayers) {
    struct Case {
        const char* what;
        std::vector<File> added;  // appended to the clean tree
        const char* reported;     // in the error output; nullptr: passes
    };
    const Case cases[] = {
        {"clean tree", {}, nullptr},
        {"arrows' handler in the core",
         {{"capture/DiskNaming.h", "    int UpDown1_Position = 1;\n"}},
         "capture/DiskNaming.h:5:UpDown1_Position"},
        {"arrows' click in a core test", {{"tests/test_naming.cpp", "n.UpDown1Click(+1);\n"}}, "UpDown1Click"},
        {"include climbing into another layer",
         {{"image/DiskImage.cpp", "#include \"../view/RichText.h\"\n"}},
         "image/DiskImage.cpp:3:#include \"../view/RichText.h\""},
        {"include by absolute path", {{"cli/Main.cpp", "#include </src/view/RichText.h>\n"}}, "cli/Main.cpp:1:"},
        {"control of a kind the list lacks",
         {{"app/Unit1.h", "    QDial* Dial1 = nullptr;\n"}},
         "Dial1"},
    };
    const fs::path script = fs::path(WP1_SOURCE_DIR) / "scripts" / "check-names";
    for (const auto& c : cases) {
        wp1::test::ScratchDir dir("check_names");
        const fs::path root = dir.Path() / "tree";
        for (const auto& f : kCleanTree) Write(root, f);
        for (const auto& f : c.added) Write(root, f);
        const wp1::test::CliResult r = wp1::test::RunProgram(script, {root.string()}, dir.Path());
        if (!c.reported) {
            EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
        } else {
            EXPECT_EQ(r.status, 1) << c.what;
            EXPECT_NE(r.err.find(c.reported), std::string::npos) << c.what << "\n" << r.err;
        }
    }
}

}  // namespace
