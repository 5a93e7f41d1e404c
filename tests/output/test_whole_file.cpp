// Files replaced together: all of them or none, whichever step fails, and
// nothing left beside them either way.
#include "WholeFile.h"

#include <QIODevice>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads the file as raw bytes, so the comparisons see exactly what the writer put there.
std::string Text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The text is captured by value, so the piece's writer still holds it after the caller's string is
// gone.
WholeFile::Piece Piece(const fs::path& path, const std::string& text) {
    return {path.string(), [text](QIODevice& file) { return WholeFile::WriteAll(file, QByteArray::fromStdString(text)); }};
}

} // namespace

TEST(WholeFileTogether, AllOrNone) {
    const fs::path dir = fs::path(testing::TempDir()) / "whole-file-together";
    const fs::path a = dir / "a.txt", b = dir / "b.txt";
    enum class Trouble { None, WriterFails, PlaceTaken };
    struct Case {
        const char* name;
        bool olderA; // a.txt there before
        Trouble trouble;
    };
    const Case cases[] = {
        {"both replaced", true, Trouble::None},
        {"both new", false, Trouble::None},
        {"the second writer fails", true, Trouble::WriterFails},
        // b.txt becomes a folder with a file in it once its partial file is
        // written: its rename is the step that fails, after a.txt's.
        {"the second rename fails over an older first", true, Trouble::PlaceTaken},
        {"the second rename fails after a new first", false, Trouble::PlaceTaken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so nothing left by the previous case can decide
        // this one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.olderA) Put(a, "older a");
        // b.txt is there before every case; only a.txt's earlier presence varies.
        Put(b, "older b");
        WholeFile::Piece second = Piece(b, "new b");
        if (c.trouble == Trouble::WriterFails) {
            second.write = [](QIODevice&) { return false; };
        } else if (c.trouble == Trouble::PlaceTaken) {
            // Capturing b by reference works because the writer runs only inside WriteTogether
            // below, while b still exists.
            second.write = [&b](QIODevice& file) {
                fs::remove(b);
                fs::create_directories(b);
                Put(b / "inside", "x");
                return WholeFile::WriteAll(file, "new b");
            };
        }
        // a.txt is piece 0 and b.txt piece 1, the index that failed->which must report.
        const std::optional<WholeFile::PieceFailure> failed = WholeFile::WriteTogether({Piece(a, "new a"), second});
        std::vector<std::string> expectedNames = {"a.txt", "b.txt"};
        switch (c.trouble) {
        case Trouble::None:
            // The message after << is only built when the expectation fails, and then failed holds
            // a value to read.
            EXPECT_FALSE(failed) << failed->why;
            EXPECT_EQ(Text(a), "new a");
            EXPECT_EQ(Text(b), "new b");
            break;
        case Trouble::WriterFails:
        case Trouble::PlaceTaken:
            ASSERT_TRUE(failed);
            EXPECT_EQ(failed->which, 1u) << failed->why;
            // Only a failing writer leaves b.txt as a file to read; in the rename case b.txt is
            // now a folder.
            if (c.trouble == Trouble::WriterFails) {
                EXPECT_EQ(failed->why, WholeFile::WriterFailed);
                EXPECT_EQ(Text(b), "older b");
            }
            if (c.olderA) {
                EXPECT_EQ(Text(a), "older a");
            } else {
                // A new a.txt must be taken away again once the second piece fails, so only b.txt
                // remains in the folder.
                EXPECT_FALSE(fs::exists(a));
                expectedNames = {"b.txt"};
            }
            break;
        }
        // Catches any partial or leftover file in every case, successful or not.
        EXPECT_EQ(Names(dir), expectedNames);
    }
    fs::remove_all(dir);
}
