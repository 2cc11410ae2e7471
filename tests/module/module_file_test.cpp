// The built file itself: export directory, imports and the plug-in property list.
#include "support_windows/module_path.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Reads the headers straight from the mapped image, which is shared by the tests and stays mapped
// until the last one has run.
class ModuleFile : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Mapped as an image without running its start-up or resolving imports.
        image_ = LoadLibraryExA(ModulePath().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
        ASSERT_NE(image_, nullptr);
    }
    static void TearDownTestSuite() { FreeLibrary(image_); }

    // An RVA counts from the image base, and the HMODULE is that base, so adding the two gives the
    // address. The offset is not checked against the image size.
    template <typename T> static const T *At(DWORD rva) {
        return reinterpret_cast<const T *>(reinterpret_cast<const uint8_t *>(image_) + rva);
    }
    // Goes from the DOS header at offset 0 to the PE header through e_lfanew. The header type is
    // the 32-bit one, so this reads a 32-bit module only.
    static const IMAGE_DATA_DIRECTORY &Directory(int index) {
        const auto *dos = At<IMAGE_DOS_HEADER>(0);
        const auto *nt = At<IMAGE_NT_HEADERS32>(DWORD(dos->e_lfanew));
        return nt->OptionalHeader.DataDirectory[index];
    }

    static HMODULE image_;
};

HMODULE ModuleFile::image_ = nullptr;

TEST_F(ModuleFile, ExportsOnlyXFilterAsOrdinalOne) {
    const auto *exports =
        At<IMAGE_EXPORT_DIRECTORY>(Directory(IMAGE_DIRECTORY_ENTRY_EXPORT).VirtualAddress);
    EXPECT_STREQ(At<char>(exports->Name), "VideoTorvane.prm");
    EXPECT_EQ(exports->Base, 1u);
    ASSERT_EQ(exports->NumberOfFunctions, 1u);
    ASSERT_EQ(exports->NumberOfNames, 1u);
    // Two steps: AddressOfNames leads to a table of RVAs, and its first entry leads to the name.
    EXPECT_STREQ(At<char>(At<DWORD>(exports->AddressOfNames)[0]), "xFilter");
    // The table holds ordinals without the base, so index 0 plus base 1 is ordinal 1.
    EXPECT_EQ(exports->Base + At<WORD>(exports->AddressOfNameOrdinals)[0], 1u);
}

// Walks each DLL's list of imported names. Both the descriptor table and the thunk lists end with
// a zero entry.
TEST_F(ModuleFile, ImportsOnlySystemDllsAndAnsiFunctions) {
    const std::set<std::string> allowed = {"ADVAPI32.dll", "GDI32.dll", "KERNEL32.dll",
                                           "USER32.dll", "msvcrt.dll"};
    const auto *descriptor =
        At<IMAGE_IMPORT_DESCRIPTOR>(Directory(IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress);
    std::set<std::string> dlls;
    for (; descriptor->Name != 0; ++descriptor) {
        const std::string dll = At<char>(descriptor->Name);
        dlls.insert(dll);
        EXPECT_TRUE(allowed.count(dll)) << "imports " << dll;
        // OriginalFirstThunk keeps the names, while the loader overwrites the other list,
        // FirstThunk, with addresses once imports are resolved.
        const auto *thunk = At<IMAGE_THUNK_DATA32>(descriptor->OriginalFirstThunk);
        for (; thunk->u1.AddressOfData != 0; ++thunk) {
            // An import by ordinal carries no name, so it counts as a failure and the name lookup
            // is skipped.
            if (IMAGE_SNAP_BY_ORDINAL32(thunk->u1.Ordinal)) {
                ADD_FAILURE() << dll << " imported by ordinal";
                continue;
            }
            const std::string name = reinterpret_cast<const char *>(
                At<IMAGE_IMPORT_BY_NAME>(thunk->u1.AddressOfData)->Name);
            // A function with an ANSI and a wide form must come in its ANSI form.
            if (dll != "msvcrt.dll" && name.back() == 'W') {
                // MessageBoxW would fail because USER32 also exports MessageBoxA; a name that
                // merely ends in W has no such twin and passes. If the DLL is not loaded in the
                // test process, the name cannot be looked up and passes as well.
                HMODULE system = GetModuleHandleA(dll.c_str());
                const std::string ansi = name.substr(0, name.size() - 1) + "A";
                EXPECT_TRUE(system == nullptr || GetProcAddress(system, ansi.c_str()) == nullptr)
                    << dll << "!" << name;
            }
        }
    }
    // An empty import table would satisfy the loop, so two DLLs are required by name.
    EXPECT_TRUE(dlls.count("USER32.dll"));
    EXPECT_TRUE(dlls.count("ADVAPI32.dll"));
}

// The property list as the host reads it: 4-char codes stored with their bytes reversed.
std::vector<uint8_t> ExpectedPropertyList() {
    std::vector<uint8_t> b;
    auto u16 = [&](uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto u32 = [&](uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    };
    // Writes the four characters last to first: "8BIM" becomes "MIB8".
    auto code = [&](const char *c) {
        b.insert(b.end(), {uint8_t(c[3]), uint8_t(c[2]), uint8_t(c[1]), uint8_t(c[0])});
    };
    // A property is 16 bytes of header, ending with the data length, followed by the data. No
    // padding is added here, so the caller passes data that already fills whole groups of 4 bytes.
    auto property = [&](const char *key, const std::vector<uint8_t> &data) {
        code("8BIM");
        code(key);
        u32(0);
        u32(uint32_t(data.size()));
        b.insert(b.end(), data.begin(), data.end());
    };
    // One length byte, the text, then zeros up to the given size: "Video Torvane" takes 1 + 13 =
    // 14 bytes and is padded to 16. The length byte does not count the zeros.
    auto pascalString = [](const std::string &s, size_t padded) {
        std::vector<uint8_t> d{uint8_t(s.size())};
        d.insert(d.end(), s.begin(), s.end());
        d.resize(padded, 0);
        return d;
    };
    u16(1);
    u32(0);
    // The number of properties that follow; it has to change when one is added or removed.
    u32(7);
    property("kind", {'t', 'l', 'F', 'V'});
    property("name", pascalString("Video Torvane", 16));
    property("eMNA", pascalString("Video Torvane", 16));
    property("catg", pascalString("Video", 8));
    property("ePVR", {0x02, 0x00, 0x02, 0x00});
    property("eSVR", {0x03, 0x00, 0x00, 0x00});
    property("eVER", {0x00, 0x06, 0x28, 0x00});
    return b;
}

TEST_F(ModuleFile, PropertyListByteForByte) {
    const LANGID russian = MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT);
    HRSRC found = FindResourceExA(image_, "PIPL", MAKEINTRESOURCEA(16000), russian);
    ASSERT_NE(found, nullptr);
    const DWORD size = SizeofResource(image_, found);
    const auto *bytes = static_cast<const uint8_t *>(LockResource(LoadResource(image_, found)));
    const std::vector<uint8_t> actual(bytes, bytes + size);
    const std::vector<uint8_t> expected = ExpectedPropertyList();
    // Checks the expected list itself: 10 bytes at the start, 7 headers of 16 and 56 bytes of data
    // make 178. The first property thus starts at offset 10 and its data at 26, the two places
    // read below.
    ASSERT_EQ(expected.size(), 178u);
    EXPECT_EQ(actual, expected);
    // The kind reads "tlFV" and the vendor "MIB8" in the file.
    EXPECT_EQ(std::string(actual.begin() + 10, actual.begin() + 14), "MIB8");
    EXPECT_EQ(std::string(actual.begin() + 26, actual.begin() + 30), "tlFV");
}

// Looks up dialog 1 under the language of the property list; only its presence is checked, not its
// contents.
TEST_F(ModuleFile, DialogTemplateInSameLanguage) {
    const LANGID russian = MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT);
    EXPECT_NE(FindResourceExA(image_, RT_DIALOG, MAKEINTRESOURCEA(1), russian), nullptr);
}

} // namespace
