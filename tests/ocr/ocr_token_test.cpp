// The access token kept between runs: for its host and keys, for its life
// less a margin, and forgotten when the service calls it invalid.
#include "ocr/ocr_token.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <utility>

namespace yz {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

TEST(TokenUseTest, ItsLifeLessAMargin) {
  const std::pair<std::int64_t, seconds> cases[] = {
      {2592000, seconds(2592000 - 86400)},  // 30 days: a day's margin
      {3600, seconds(3240)},                // an hour: a tenth
      {9, seconds(9)},                      // a tenth of nothing
      {0, seconds(0)},
      {-1, seconds(0)},
  };
  for (const auto& [life, use] : cases) EXPECT_EQ(TokenUse(life), use) << life;
  // A life far beyond any token's neither overflows nor runs out.
  EXPECT_GT(TokenUse(std::numeric_limits<std::int64_t>::max()), hours(24 * 365));
}

TEST(OcrTokenStoreTest, KeptForItsHostAndKeysWhileGood) {
  const OcrTokenStore::Clock::time_point start{};
  OcrTokenStore store;
  EXPECT_FALSE(store.Find("https://a", "k", "s", start));
  store.Keep("https://a", "k", "s", "24.t", 3600, start);
  EXPECT_EQ(store.Find("https://a", "k", "s", start + seconds(3239)), "24.t");
  EXPECT_FALSE(store.Find("https://a", "k", "s", start + seconds(3240)));  // within the margin: fetched anew
  // Another host or other keys get their own token.
  struct Other {
    const char* host;
    const char* apiKey;
    const char* secretKey;
  } others[] = {{"https://b", "k", "s"}, {"https://a", "k2", "s"}, {"https://a", "k", "s2"}, {"https://a", "ks", ""}};
  for (const Other& o : others) EXPECT_FALSE(store.Find(o.host, o.apiKey, o.secretKey, start)) << o.apiKey;
  // A new token takes the place of the old one.
  store.Keep("https://a", "k2", "s", "24.u", 3600, start);
  EXPECT_FALSE(store.Find("https://a", "k", "s", start));
  EXPECT_EQ(store.Find("https://a", "k2", "s", start), "24.u");
}

TEST(OcrTokenStoreTest, DroppedOnlyWhenItIsTheOneKept) {
  const OcrTokenStore::Clock::time_point start{};
  OcrTokenStore store;
  store.Keep("https://a", "k", "s", "24.t", 3600, start);
  store.Drop("24.old");  // a run that began with an older token
  EXPECT_EQ(store.Find("https://a", "k", "s", start), "24.t");
  store.Drop("24.t");
  EXPECT_FALSE(store.Find("https://a", "k", "s", start));
  // A token without a life, or an empty one, is not kept, and ends the old one.
  store.Keep("https://a", "k", "s", "24.t", 3600, start);
  store.Keep("https://a", "k", "s", "24.v", 0, start);
  EXPECT_FALSE(store.Find("https://a", "k", "s", start));
}

}  // namespace
}  // namespace yz
