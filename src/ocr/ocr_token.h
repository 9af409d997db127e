// The service's access token, kept in memory between runs (never on disk):
// a run then makes one request, the recognition, instead of two.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace yz {

// The service's error codes for a token it no longer takes.
inline constexpr std::int64_t kTokenInvalid = 110;
inline constexpr std::int64_t kTokenExpired = 111;

// How long a token the service gives for expiresIn seconds is used: its
// life less a tenth of it, the margin at most a day. Zero for a token that
// names no life.
std::chrono::seconds TokenUse(std::int64_t expiresInSeconds);

// One token, for the host and the keys it was given for; any thread.
class OcrTokenStore {
 public:
  using Clock = std::chrono::steady_clock;

  // The token kept for the host and the keys, while it is still good at now.
  std::optional<std::string> Find(std::string_view apiBase, std::string_view apiKey, std::string_view secretKey,
                                  Clock::time_point now = Clock::now()) const;
  // Keeps a token the service gave at now for expiresIn seconds, in place of
  // any other; one that names no life is not kept.
  void Keep(std::string_view apiBase, std::string_view apiKey, std::string_view secretKey, std::string token,
            std::int64_t expiresInSeconds, Clock::time_point now = Clock::now());
  // Forgets the token when it is the one kept: the service called it invalid
  // or expired.
  void Drop(std::string_view token);

  // Held while a new token is fetched: a run that finds no token while
  // another fetch is under way (the one at start) waits for it and then
  // finds its token, rather than asking for one more.
  std::unique_lock<std::mutex> LockFetching() { return std::unique_lock(fetching_); }

 private:
  static std::string For(std::string_view apiBase, std::string_view apiKey, std::string_view secretKey);

  mutable std::mutex mutex_;
  std::mutex fetching_;
  std::string for_;  // host and keys, as For makes them
  std::string token_;
  Clock::time_point goodUntil_{};
};

}  // namespace yz
