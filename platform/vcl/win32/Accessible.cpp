// What a screen reader hears for an element: its Active Accessibility name.
// A named element's window answers WM_GETOBJECT for its client object with a
// thin wrapper over the object the system would give for it, which answers
// the name (and a label's role) from the element's record and hands every
// other question, and every other interface, to the system's object. The
// wrapper reads the name when asked, so a client that keeps it hears every
// change; nothing of it is kept on our side: each request makes one, and the
// client's reference is the only one that lasts.
//
// OLEACC, OLE32 and OLEAUT32 are loaded when a client first asks, not when
// the program starts: without a screen reader nothing needs them.
#include "Driver.h"
#include "Win32Backend.h"

#include <oleacc.h>

using namespace vclwin32;

namespace {

constexpr UINT_PTR kAccessibleSubclassId = 2;

struct Oleacc {
  decltype(&CreateStdAccessibleObject) createStandard =
      SystemFunction<decltype(createStandard)>(L"oleacc.dll", "CreateStdAccessibleObject");
  decltype(&LresultFromObject) lresultFrom = SystemFunction<decltype(lresultFrom)>(L"oleacc.dll", "LresultFromObject");
  decltype(&SysAllocString) allocString = SystemFunction<decltype(allocString)>(L"oleaut32.dll", "SysAllocString");
  decltype(&CoInitializeEx) startCom = SystemFunction<decltype(startCom)>(L"ole32.dll", "CoInitializeEx");
  decltype(&CoUninitialize) endCom = SystemFunction<decltype(endCom)>(L"ole32.dll", "CoUninitialize");
  bool comStarted = false;  // this thread joined a single-threaded apartment for the clients' calls

  bool Complete() const { return createStandard && lresultFrom && allocString && startCom && endCom; }
};

Oleacc* g_oleacc = nullptr;

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// COM's interfaces have no virtual destructor: the object ends itself in
// Release, never through a pointer to its interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class NamedAccessible final : public IAccessible {
 public:
  NamedAccessible(HWND hwnd, IAccessible* standard) : hwnd_(hwnd), standard_(standard) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    // IOleWindow, IEnumVARIANT, IServiceProvider, ...: as the system's object answers them.
    return standard_->QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    const TControlImpl* impl = IsSelf(child) ? TControlImpl::Of(hwnd_) : nullptr;
    if (impl == nullptr || impl->accessibleName.empty()) return standard_->get_accName(child, name);
    if (name == nullptr) return E_POINTER;
    *name = g_oleacc->allocString(impl->accessibleName.c_str());
    return *name != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    const TControlImpl* impl = IsSelf(child) ? TControlImpl::Of(hwnd_) : nullptr;
    if (impl == nullptr || impl->kind != ControlKind::Label) return standard_->get_accRole(child, role);
    if (role == nullptr) return E_POINTER;
    role->vt = VT_I4;
    role->lVal = ROLE_SYSTEM_STATICTEXT;
    return S_OK;
  }

  // Everything else is the system's object's.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return standard_->GetTypeInfoCount(n); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override {
    return standard_->GetTypeInfo(i, l, t);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override {
    return standard_->GetIDsOfNames(r, n, c, l, d);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e,
                                   UINT* a) override {
    return standard_->Invoke(d, r, l, f, p, v, e, a);
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override { return standard_->get_accParent(p); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* n) override { return standard_->get_accChildCount(n); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** p) override { return standard_->get_accChild(c, p); }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT c, BSTR* v) override { return standard_->get_accValue(c, v); }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT c, BSTR* d) override {
    return standard_->get_accDescription(c, d);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT c, VARIANT* s) override { return standard_->get_accState(c, s); }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT c, BSTR* h) override { return standard_->get_accHelp(c, h); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* f, VARIANT c, long* t) override {
    return standard_->get_accHelpTopic(f, c, t);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT c, BSTR* k) override {
    return standard_->get_accKeyboardShortcut(c, k);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* f) override { return standard_->get_accFocus(f); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* s) override { return standard_->get_accSelection(s); }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT c, BSTR* a) override {
    return standard_->get_accDefaultAction(c, a);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long f, VARIANT c) override { return standard_->accSelect(f, c); }
  HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT c) override {
    return standard_->accLocation(x, y, w, h, c);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long d, VARIANT s, VARIANT* e) override {
    return standard_->accNavigate(d, s, e);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* c) override { return standard_->accHitTest(x, y, c); }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT c) override { return standard_->accDoDefaultAction(c); }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT c, BSTR n) override { return standard_->put_accName(c, n); }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT c, BSTR v) override { return standard_->put_accValue(c, v); }

 private:
  ~NamedAccessible() { standard_->Release(); }

  LONG references_ = 1;
  HWND hwnd_;
  IAccessible* standard_;
};
#pragma GCC diagnostic pop

// The element's client object for a client that asks for it; 0 (the
// system's own answer) where the libraries are missing.
LRESULT ClientObject(HWND hwnd, WPARAM wParam) {
  if (g_oleacc == nullptr) g_oleacc = new Oleacc;
  if (!g_oleacc->Complete()) return 0;
  // The clients' calls arrive as messages of this thread's loop.
  if (!g_oleacc->comStarted) g_oleacc->comStarted = SUCCEEDED(g_oleacc->startCom(nullptr, COINIT_APARTMENTTHREADED));
  IAccessible* standard = nullptr;
  if (FAILED(g_oleacc->createStandard(hwnd, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard))))
    return 0;
  auto* named = new NamedAccessible(hwnd, standard);
  const LRESULT result = g_oleacc->lresultFrom(__uuidof(IAccessible), wParam, named);  // takes its own reference
  named->Release();
  return result > 0 ? result : 0;
}

LRESULT CALLBACK AccessibleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  switch (msg) {
    case WM_GETOBJECT:
      if (static_cast<LONG>(lParam) == OBJID_CLIENT) {
        if (const LRESULT object = ClientObject(hwnd, wParam); object != 0) return object;
      }
      break;
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, AccessibleProc, kAccessibleSubclassId); break;
    default: break;
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// A picture has no text of its own: its window text carries its name too,
// for whatever reads window texts.
void vcldriver::SetAccessibleName(TControl& control, selvora::TextView name) {
  TControlImpl& impl = control.Impl();
  std::wstring wide = Wide(name);
  if (wide == impl.accessibleName) return;
  if (impl.accessibleName.empty()) SetWindowSubclass(impl.hwnd, AccessibleProc, kAccessibleSubclassId, 0);
  impl.accessibleName = std::move(wide);
  if (impl.kind == ControlKind::Image) SetWindowTextW(impl.hwnd, impl.accessibleName.c_str());
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, impl.hwnd, OBJID_CLIENT, CHILDID_SELF);
}

void vclwin32::EndAccessibility() noexcept {
  if (g_oleacc != nullptr && g_oleacc->comStarted) g_oleacc->endCom();
  delete g_oleacc;
  g_oleacc = nullptr;
}
