// Whether a routine leaves COM on its thread as it found it: run on a fresh
// thread, where a CoInitialize afterwards must be the first again (S_OK), and
// on a thread of the multi-threaded apartment, where the routine's own
// CoInitialize fails with RPC_E_CHANGED_MODE and must not be balanced.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <functional>
#include <thread>

namespace yz::test {

struct ComBalance {
  HRESULT freshThreadAfter = E_FAIL;   // S_OK when balanced
  HRESULT sharedThreadAfter = E_FAIL;  // S_FALSE when the apartment's count was left alone
};

inline ComBalance CheckComBalance(const std::function<void()>& routine) {
  ComBalance balance;
  std::thread([&] {
    routine();
    balance.freshThreadAfter = CoInitialize(nullptr);
    if (SUCCEEDED(balance.freshThreadAfter)) CoUninitialize();
  }).join();
  std::thread([&] {
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return;
    routine();
    balance.sharedThreadAfter = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(balance.sharedThreadAfter)) CoUninitialize();
    CoUninitialize();
  }).join();
  return balance;
}

}  // namespace yz::test
