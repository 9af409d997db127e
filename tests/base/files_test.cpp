// Files and the run directory, on the real file system.
#include "base/files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <string>

#include "base/codepage.h"
#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <optional>

#include "base/files_win.h"
#endif

namespace yz {
namespace {

namespace fs = std::filesystem;

fs::path NativePath(const std::string& gbk) {
  std::u16string wide = ToUtf16(gbk, CodePage::kGbk);
#ifndef _WIN32
  for (char16_t& c : wide) {
    if (c == u'\\') c = u'/';
  }
#endif
  return fs::path(wide);
}

class FilesTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = RunDirectory() + "\\运行测试_" +
           testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(NativePath(dir_));
    fs::create_directories(NativePath(dir_));
  }
  void TearDown() override { fs::remove_all(NativePath(dir_)); }

  std::string dir_;
};

TEST_F(FilesTest, RunDirectoryHoldsTheExecutableAndNoTrailingSeparator) {
  const std::string run = RunDirectory();
  ASSERT_FALSE(run.empty());
  EXPECT_NE(run.back(), '\\');
  EXPECT_NE(run.back(), '/');
  EXPECT_TRUE(fs::is_directory(NativePath(run)));
}

TEST_F(FilesTest, WriteThenReadGivesTheSameBytes) {
  const std::string path = dir_ + "\\题库 tk.txt";
  std::string bytes("版本：1#\0\xFF\x80 tail\r\n", 17);
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7);
  ASSERT_TRUE(WriteWholeFile(path, bytes));
  EXPECT_EQ(ReadWholeFile(path), bytes);

  // A shorter write replaces the whole file and leaves nothing beside it.
  ASSERT_TRUE(WriteWholeFile(path, "short"));
  EXPECT_EQ(ReadWholeFile(path), "short");
  ASSERT_TRUE(WriteWholeFile(path, ""));
  EXPECT_EQ(ReadWholeFile(path), "");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(NativePath(dir_))) {
    EXPECT_EQ(entry.path(), NativePath(path));
    ++files;
  }
  EXPECT_EQ(files, 1);
}

// A file is replaced whole while another thread keeps reading it, as the
// bank is while the window reads it: no replace fails for the reader, and
// every read sees one whole version.
TEST_F(FilesTest, AReplaceWhileAReaderHoldsTheFile) {
  const std::string path = dir_ + "\\tk.txt";
  const std::string older(1 << 20, 'a'), newer(1 << 19, 'b');
  ASSERT_TRUE(WriteWholeFile(path, older));
  std::atomic<bool> stop = false;
  std::atomic<int> reads = 0, torn = 0;
  std::thread reader([&] {
    while (!stop) {
      const std::string read = ReadWholeFile(path);
      if (read != older && read != newer) ++torn;
      ++reads;
    }
  });
  int failed = 0;
  for (int i = 0; i < 40; ++i) failed += !WriteWholeFile(path, i % 2 ? older : newer);
  stop = true;
  reader.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(torn, 0);
  EXPECT_GT(reads, 0);
}

TEST_F(FilesTest, MissingFilesAndFolders) {
  EXPECT_EQ(ReadWholeFile(dir_ + "\\没有.txt"), "");
  EXPECT_EQ(ReadWholeFile(dir_), "");  // a folder is no file
  EXPECT_EQ(ReadWholeFile(""), "");
  EXPECT_FALSE(WriteWholeFile(dir_ + "\\没有\\tk.txt", "x"));
  EXPECT_FALSE(fs::exists(NativePath(dir_ + "\\没有")));
  // A folder of the file's name is never replaced by the file.
  fs::create_directories(NativePath(dir_ + "\\jtpz.txt\\里面"));
  EXPECT_FALSE(WriteWholeFile(dir_ + "\\jtpz.txt", "x"));
  EXPECT_TRUE(fs::is_directory(NativePath(dir_ + "\\jtpz.txt\\里面")));
}

// A write that fails says why, as a player reads it.
TEST_F(FilesTest, WritingSaysWhyNot) {
  fs::create_directories(NativePath(dir_ + "\\jtpz.txt"));
  struct Case {
    std::string path;
    WriteFailure failure;
    std::string text;
  } cases[] = {
      {dir_ + "\\新.txt", WriteFailure::kNone, ""},
      {dir_ + "\\没有\\jtpz.txt", WriteFailure::kNoFolder, "文件夹不存在"},
      {dir_ + "\\jtpz.txt", WriteFailure::kFolderInTheWay, "那里有一个同名的文件夹"},
  };
  for (const Case& c : cases) {
    const WriteOutcome outcome = WriteWholeFileSayingWhy(c.path, "x");
    EXPECT_EQ(outcome.failure, c.failure) << c.path << ": system error " << outcome.systemError;
    EXPECT_EQ(WriteFailureText(outcome), c.text) << c.path;
  }
  EXPECT_EQ(ReadWholeFile(dir_ + "\\新.txt"), "x");
  // What the system alone can say comes with its code.
  EXPECT_EQ(WriteFailureText({.failure = WriteFailure::kDiskFull, .systemError = 112}), "磁盘已满");
  EXPECT_EQ(WriteFailureText({.failure = WriteFailure::kOther, .systemError = 1117}), "无法写入文件（系统错误 1117）");
}

// A file that is not there is told apart from one that is there but cannot
// be read, and an empty file from both.
TEST_F(FilesTest, ReadingSaysWhyNot) {
  ASSERT_TRUE(WriteWholeFile(dir_ + "\\空.txt", ""));
  ASSERT_TRUE(WriteWholeFile(dir_ + "\\有.txt", "tk"));
  struct Case {
    std::string path;
    ReadFailure failure;
    std::string bytes;
  } cases[] = {
      {dir_ + "\\有.txt", ReadFailure::kNone, "tk"},
      {dir_ + "\\空.txt", ReadFailure::kNone, ""},
      {dir_ + "\\没有.txt", ReadFailure::kMissing, ""},
      {dir_ + "\\没有\\tk.txt", ReadFailure::kMissing, ""},
      {"", ReadFailure::kMissing, ""},
      {dir_, ReadFailure::kUnreadable, ""},  // a folder
  };
  for (const Case& c : cases) {
    const FileContents read = ReadFileContents(c.path);
    EXPECT_EQ(read.failure, c.failure) << "path: " << c.path;
    EXPECT_EQ(read.bytes, c.bytes) << "path: " << c.path;
  }
}

#ifdef _WIN32
// A folder whose name GBK cannot hold still gets a GBK text that names it,
// so the files are found in it: never an empty one, which would put them at
// the root of the drive.
TEST_F(FilesTest, AFolderGbkCannotNameIsReachedAllTheSame) {
  const std::wstring base = NativePath(dir_).wstring();
  struct Case {
    const wchar_t* name;
    bool kept;  // its own name comes back
  } cases[] = {
      {L"程序", true},
      {L"Espa\u00F1a", false},   // ñ: GBK's best fit would name "Espana", another folder
      {L"\u0E01\u0E02", false},  // Thai
      {L"题\U0001F600库", false},  // outside the Basic Multilingual Plane
  };
  for (const Case& c : cases) {
    const std::wstring folder = base + L"\\" + c.name;
    fs::create_directories(folder);
    const std::string gbk = GbkDirectory(folder);
    ASSERT_FALSE(gbk.empty()) << c.kept;
    const std::u16string name(c.name, c.name + wcslen(c.name));
    EXPECT_EQ(gbk == dir_ + "\\" + FromUtf16(name, CodePage::kGbk), c.kept) << gbk;
    ASSERT_TRUE(WriteWholeFile(PathIn(gbk, "jtpz.txt"), "左边1*"));
    EXPECT_TRUE(fs::exists(fs::path(folder) / L"jtpz.txt")) << gbk;
  }
}

// An open file is read whole or not at all: a read that gives fewer bytes
// than asked for (the file shrank after its size was taken) is no end of
// the file to trust.
TEST_F(FilesTest, AnOpenFileIsReadWholeOrNotAtAll) {
  ASSERT_TRUE(WriteWholeFile(PathIn(dir_, "ten.txt"), "0123456789"));
  struct Case {
    std::uint64_t asked;
    std::optional<std::string> read;
  } cases[] = {
      {10, "0123456789"}, {4, "0123"}, {0, ""}, {11, std::nullopt}, {1u << 20, std::nullopt},
  };
  for (const Case& c : cases) {
    const HANDLE file = CreateFileW((NativePath(dir_) / L"ten.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadOpenFile(file, c.asked), c.read) << "asked: " << c.asked;
    CloseHandle(file);
  }
}
#endif

}  // namespace
}  // namespace yz
