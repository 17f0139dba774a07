/*
 * Checks how the disk catalog, an ini file with one section per disk and one key per folder, is
 * edited, erased and listed. Each test writes the raw text, calls one of the catalog functions and
 * compares the resulting text or names, so spelling, key order and line ends count too.
 */
#include "sources/disk_catalog.h"

#include <string>
#include <vector>

#include "sources_fixture.h"

namespace {

class DiskCatalogTest : public SourcesTest {};

TEST_F(DiskCatalogTest, ExcludingAndIncludingMovesTheKeyAndKeepsTheCount) {
    WriteCatalog("[C:\\]\r\nScanned=complete\r\n\\=4\r\n\\PICS\\TRIP=7\r\n");
    const char* trip[] = {"\\PICS\\TRIP"};
    // The first list holds the folders to include and the second those to exclude. Excluding puts
    // "!" before the key and carries its count of 7 along, so including the folder later needs no
    // new count.
    SaveDirectoryLists("C:\\", nullptr, 0, trip, 1);
    EXPECT_EQ(Catalog(), "[C:\\]\r\nScanned=complete\r\n\\=4\r\n!\\PICS\\TRIP=7\r\n");
    SaveDirectoryLists("C:\\", trip, 1, nullptr, 0);
    EXPECT_EQ(Catalog(), "[C:\\]\r\nScanned=complete\r\n\\=4\r\n\\PICS\\TRIP=7\r\n");
    // A directory known by neither key gets -1.
    const char* unknown[] = {"\\NEW"};
    SaveDirectoryLists("C:\\", nullptr, 0, unknown, 1);
    EXPECT_NE(Catalog().find("!\\NEW=-1"), std::string::npos);
}

TEST_F(DiskCatalogTest, ErasingRemovesTheWholeSection) {
    WriteCatalog("[A]\nScanned=complete\n\\=1\n[B]\n\\X=2\n");
    // The lower-case "a" has to match [A], as section names are compared without regard to case.
    EraseCatalog("a");
    EXPECT_EQ(Catalog(), "[B]\n\\X=2\n");
}

void Collect(const char* name, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(name);
}

TEST_F(DiskCatalogTest, ListsSectionNamesLineByLine) {
    // Only a "[" in the first column opens a section, so the indented one is passed over, as is
    // "[broken" without its closing bracket. A name runs to the last "]" of its line, which makes
    // "[a]b]" the name "a]b", and an empty name is reported as "<no name>".
    WriteCatalog(
        "[TAVEX_PHOTO1]\nScanned=complete\n[]\n[broken\n  "
        "[indented]\n[a]b]\n[test]\r\nD:\\PHOTOS\\SPEED=not found   it\n");
    std::vector<std::string> names;
    EXPECT_EQ(ListCatalogs(Collect, &names), 4);
    EXPECT_EQ(names, (std::vector<std::string>{"TAVEX_PHOTO1", "<no name>", "a]b", "test"}));
}

TEST_F(DiskCatalogTest, MissingFileListsNothing) {
    std::vector<std::string> names;
    EXPECT_EQ(ListCatalogs(Collect, &names), 0);
    EXPECT_TRUE(names.empty());
}

}  // namespace
