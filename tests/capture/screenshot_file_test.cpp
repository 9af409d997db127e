// "sss.bmp" written by several captures at once: every write succeeds and
// the file ends as one of them wrote it, never mixed or missing.
#include "capture/screenshot_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"

namespace yz {
namespace {

TEST(ScreenshotFileTest, WritersTakeTurns) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "yz-screenshot-test";
  std::filesystem::create_directories(folder);
  const std::string path = PathIn(folder.string(), kScreenshotFile);
  std::vector<std::string> pictures;
  for (char c : std::string("ABCD")) pictures.push_back(std::string(size_t{1} << 20, c));
  std::vector<int> failures(pictures.size());
  std::vector<std::thread> writers;
  for (size_t i = 0; i < pictures.size(); ++i) {
    writers.emplace_back([&, i] {
      for (int round = 0; round < 10; ++round) failures[i] += !WriteScreenshotFile(path, pictures[i]);
    });
  }
  for (std::thread& writer : writers) writer.join();
  for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(failures[i], 0) << "writer " << i;
  const std::string file = ReadWholeFile(path);
  EXPECT_NE(std::find(pictures.begin(), pictures.end(), file), pictures.end());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace yz
