#pragma once
// The maker's usage-statistics COM client ("ZylUX.ZylUXClient.2"), as far as
// the installer uses it: created by its programmatic identifier when it is
// registered, told the tool's name and version, then asked to send. Its
// absence is a normal case: nothing then happens.
#include "common/Handles.h"

#include <windows.h>
#include <unknwn.h>

#include <string>

// The client's interface. The installer calls its first and its tenth own
// method; the others are listed only to keep the places of the table.
struct IZylUXClient : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE ReportTool(BSTR name, BSTR version) = 0;
    virtual HRESULT STDMETHODCALLTYPE Method2() = 0;
    virtual HRESULT STDMETHODCALLTYPE Method3() = 0;
    virtual HRESULT STDMETHODCALLTYPE Method4() = 0;
    virtual HRESULT STDMETHODCALLTYPE Method5() = 0;
    virtual HRESULT STDMETHODCALLTYPE Method6() = 0;
    virtual HRESULT STDMETHODCALLTYPE Method7() = 0;
    virtual HRESULT STDMETHODCALLTYPE Method8() = 0;
    virtual HRESULT STDMETHODCALLTYPE Method9() = 0;
    virtual HRESULT STDMETHODCALLTYPE Send() = 0;
};

class ZylUXClient {
public:
    // Creates the client when it is registered; false otherwise.
    bool Create();
    // Tells the client the tool's name and version, then lets it send;
    // the answers are not looked at.
    void ReportTool(const std::wstring& name, const std::wstring& version);
    explicit operator bool() const { return static_cast<bool>(client); }
    void Release() { client.Reset(); }

private:
    ComPtr<IZylUXClient> client;
};
