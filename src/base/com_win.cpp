/*
 * Late-bound COM helpers. Every by-name call goes through Invoke, which resolves the name with
 * GetIDsOfNames, reverses the arguments into a DISPPARAMS and calls IDispatch::Invoke; CallByName,
 * GetByName and PutByName differ only in the dispatch kind and in whether a value is put. Variant
 * owns its VARIANT, and its As methods read the value back, converting a copy where needed.
 */
#include "base/com_win.h"

#include <cstring>
#include <iterator>
#include <vector>

namespace yz {
namespace {

HRESULT Invoke(IDispatch* object, const wchar_t* name, WORD kind, std::initializer_list<Variant> args,
               const Variant* value, Variant* result) {
  if (!object) return E_POINTER;
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  // IDispatch takes the arguments last first; the value put comes before them.
  std::vector<VARIANT> reversed;
  if (value) reversed.push_back(**value);
  // These are bitwise copies of the caller's VARIANTs, so ownership stays with the Variant objects
  // in args and value and reversed is never cleared. For example, args {a, b} become {b, a}.
  for (auto it = std::rbegin(args); it != std::rend(args); ++it) reversed.push_back(**it);
  // For a put, DISPID_PROPERTYPUT names rgvarg[0], the value: with value v and args {i}, rgvarg is
  // {v, i}.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed.data(), value ? &named : nullptr, static_cast<UINT>(reversed.size()),
                    value ? 1u : 0u};
  Variant ignored;
  Variant& out = result ? *result : ignored;
  // Clears whatever the result held before, so a reused Variant releases its old value.
  VariantClear(out.get());
  EXCEPINFO exception{};
  hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, value ? nullptr : out.get(), &exception,
                      nullptr);
  // Invoke may fill these strings on DISP_E_EXCEPTION; freeing them, whether null or not, keeps
  // them from leaking.
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  if (FAILED(hr)) VariantClear(out.get());
  return hr;
}

}  // namespace

Variant::Variant(std::wstring_view text) : Variant() {
  v_.vt = VT_BSTR;
  // The explicit length keeps embedded zeros.
  v_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

Variant Variant::Bytes(std::string_view bytes) {
  Variant v;
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (!array) return v;
  void* data = nullptr;
  if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
    if (!bytes.empty()) memcpy(data, bytes.data(), bytes.size());
    SafeArrayUnaccessData(array);
  }
  v.v_.vt = VT_ARRAY | VT_UI1;
  v.v_.parray = array;
  return v;
}

Variant Variant::Missing() {
  Variant v;
  v.v_.vt = VT_ERROR;
  // A VT_ERROR holding DISP_E_PARAMNOTFOUND is the COM convention for an omitted optional
  // argument.
  v.v_.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

long Variant::AsLong() const {
  VARIANT number;
  VariantInit(&number);
  // VariantChangeType converts text such as "42" to 42; the converted VT_I4 holds nothing that
  // needs freeing.
  if (FAILED(VariantChangeType(&number, const_cast<VARIANT*>(&v_), 0, VT_I4))) return 0;
  return number.lVal;
}

std::wstring Variant::AsText() const {
  if (v_.vt == VT_BSTR) return v_.bstrVal ? std::wstring(v_.bstrVal, SysStringLen(v_.bstrVal)) : std::wstring();
  VARIANT text;
  VariantInit(&text);
  if (v_.vt == VT_EMPTY || v_.vt == VT_NULL || FAILED(VariantChangeType(&text, const_cast<VARIANT*>(&v_), 0, VT_BSTR))) return {};
  std::wstring out(text.bstrVal ? text.bstrVal : L"", text.bstrVal ? SysStringLen(text.bstrVal) : 0);
  VariantClear(&text);
  return out;
}

std::string Variant::AsBytes() const {
  if (v_.vt != (VT_ARRAY | VT_UI1) || !v_.parray || SafeArrayGetDim(v_.parray) != 1) return {};
  LONG low = 0, high = -1;
  SafeArrayGetLBound(v_.parray, 1, &low);
  SafeArrayGetUBound(v_.parray, 1, &high);
  if (high < low) return {};
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(v_.parray, &data))) return {};
  // The bounds are inclusive, so low 0 and high 9 give 10 bytes.
  std::string out(static_cast<const char*>(data), static_cast<size_t>(high - low + 1));
  SafeArrayUnaccessData(v_.parray);
  return out;
}

Microsoft::WRL::ComPtr<IDispatch> Variant::AsObject() const {
  // A failed call may still hand back VT_DISPATCH, with a null pointer.
  if (v_.vt != VT_DISPATCH) return nullptr;
  // ComPtr takes its own reference, so the object outlives this Variant.
  return v_.pdispVal;
}

Microsoft::WRL::ComPtr<IDispatch> CreateDispatchObject(const wchar_t* progId) {
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(progId, &clsid))) return nullptr;
  Microsoft::WRL::ComPtr<IDispatch> object;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_PPV_ARGS(&object)))) {
    return nullptr;
  }
  return object;
}

HRESULT CallByName(IDispatch* object, const wchar_t* name, std::initializer_list<Variant> args, Variant* result,
                   WORD kind) {
  return Invoke(object, name, kind, args, nullptr, result);
}

HRESULT GetByName(IDispatch* object, const wchar_t* name, Variant* result, std::initializer_list<Variant> args) {
  // Property get and method are requested together, so a name that is a method taking these
  // arguments is also answered.
  return Invoke(object, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args, nullptr, result);
}

HRESULT PutByName(IDispatch* object, const wchar_t* name, const Variant& value, std::initializer_list<Variant> args) {
  return Invoke(object, name, DISPATCH_PROPERTYPUT, args, &value, nullptr);
}

}  // namespace yz
