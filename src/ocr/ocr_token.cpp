#include "ocr/ocr_token.h"

#include <algorithm>
#include <utility>

namespace yz {

std::chrono::seconds TokenUse(std::int64_t expiresInSeconds) {
  if (expiresInSeconds <= 0) return std::chrono::seconds(0);
  constexpr std::int64_t kLargestMargin = 24 * 60 * 60;
  // Far beyond any real token's life: no overflow in the clock's arithmetic.
  const std::int64_t life = std::min<std::int64_t>(expiresInSeconds, std::int64_t{10} * 365 * 24 * 60 * 60);
  return std::chrono::seconds(life - std::min(life / 10, kLargestMargin));
}

std::string OcrTokenStore::For(std::string_view apiBase, std::string_view apiKey, std::string_view secretKey) {
  // Zero bytes between the parts: none of them holds one (the settings file
  // is read up to its first), so two sets never run together alike.
  std::string keys(apiBase);
  keys.append(1, '\0').append(apiKey).append(1, '\0').append(secretKey);
  return keys;
}

std::optional<std::string> OcrTokenStore::Find(std::string_view apiBase, std::string_view apiKey,
                                               std::string_view secretKey, Clock::time_point now) const {
  const std::lock_guard lock(mutex_);
  if (token_.empty() || now >= goodUntil_ || for_ != For(apiBase, apiKey, secretKey)) return std::nullopt;
  return token_;
}

void OcrTokenStore::Keep(std::string_view apiBase, std::string_view apiKey, std::string_view secretKey,
                         std::string token, std::int64_t expiresInSeconds, Clock::time_point now) {
  const std::chrono::seconds use = TokenUse(expiresInSeconds);
  const std::lock_guard lock(mutex_);
  if (token.empty() || use.count() == 0) {
    token_.clear();
    return;
  }
  for_ = For(apiBase, apiKey, secretKey);
  token_ = std::move(token);
  goodUntil_ = now + use;
}

void OcrTokenStore::Drop(std::string_view token) {
  const std::lock_guard lock(mutex_);
  if (token == token_) token_.clear();
}

}  // namespace yz
