// COM on the calling thread: an initialisation guard, a self-clearing
// VARIANT, and late-bound calls by name on IDispatch objects (the system's
// scripting objects offer nothing else that mingw declares).
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <objbase.h>
#include <wrl/client.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace yz {

// CoInitializeEx for the guard's lifetime, in a single-threaded apartment
// unless told otherwise. It uninitialises only what it initialised: after
// S_OK or S_FALSE, never after RPC_E_CHANGED_MODE, where the thread already
// belongs to the other kind of apartment. Declare it before the COM pointers
// it serves, so they are released first.
class ComInit {
 public:
  explicit ComInit(DWORD model = COINIT_APARTMENTTHREADED) : result_(CoInitializeEx(nullptr, model)) {}
  ~ComInit() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComInit(const ComInit&) = delete;
  ComInit& operator=(const ComInit&) = delete;

  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

// A VARIANT that owns what it holds.
class Variant {
 public:
  Variant() { VariantInit(&v_); }
  explicit Variant(long value) : Variant() {
    v_.vt = VT_I4;
    v_.lVal = value;
  }
  explicit Variant(bool value) : Variant() {
    v_.vt = VT_BOOL;
    v_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  }
  explicit Variant(std::wstring_view text);
  // Spelled out, or a literal would take the bool constructor.
  explicit Variant(const wchar_t* text) : Variant(std::wstring_view(text)) {}
  // A byte array (VT_ARRAY | VT_UI1), as COM passes binary data.
  static Variant Bytes(std::string_view bytes);
  // An optional argument left out.
  static Variant Missing();

  Variant(const Variant& other) : Variant() { VariantCopy(&v_, const_cast<VARIANT*>(&other.v_)); }
  Variant& operator=(const Variant&) = delete;
  ~Variant() { VariantClear(&v_); }

  VARIANT* get() { return &v_; }
  const VARIANT& operator*() const { return v_; }

  // The value read as a number, text, byte array or object; 0, empty or null
  // when it is nothing of the kind.
  long AsLong() const;
  std::wstring AsText() const;
  std::string AsBytes() const;
  Microsoft::WRL::ComPtr<IDispatch> AsObject() const;

 private:
  VARIANT v_;
};

// A new instance of the ProgID's class, or null.
Microsoft::WRL::ComPtr<IDispatch> CreateDispatchObject(const wchar_t* progId);

// Calls a method (or gets a property, with DISPATCH_PROPERTYGET) by name,
// the arguments in their natural order. The result is left empty on failure.
HRESULT CallByName(IDispatch* object, const wchar_t* name, std::initializer_list<Variant> args = {},
                   Variant* result = nullptr, WORD kind = DISPATCH_METHOD);
HRESULT GetByName(IDispatch* object, const wchar_t* name, Variant* result,
                  std::initializer_list<Variant> args = {});
HRESULT PutByName(IDispatch* object, const wchar_t* name, const Variant& value,
                  std::initializer_list<Variant> args = {});

}  // namespace yz
