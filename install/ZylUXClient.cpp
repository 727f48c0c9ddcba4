/*
 * Looks up a COM class by its programmatic identifier and has it send one report. Create must
 * succeed first, since ReportTool does nothing while the pointer is empty.
 */
#include "install/ZylUXClient.h"

#include <oleauto.h>

namespace {

const wchar_t kProgId[] = L"ZylUX.ZylUXClient.2";
// {FF2B9460-7D34-423D-969C-79881C4384A1}
const IID kClientInterface = {0xFF2B9460, 0x7D34, 0x423D, {0x96, 0x9C, 0x79, 0x88, 0x1C, 0x43, 0x84, 0xA1}};

} // namespace

bool ZylUXClient::Create()
{
    CLSID id = {};
    if (FAILED(CLSIDFromProgID(kProgId, &id)))
        return false;
    // Reset leaves the pointer empty after a failure, so the returned value and ReportTool's guard
    // agree.
    if (FAILED(CoCreateInstance(id, nullptr, CLSCTX_ALL, kClientInterface, client.PutVoid())))
        client.Reset();
    return static_cast<bool>(client);
}

void ZylUXClient::ReportTool(const std::wstring& name, const std::wstring& version)
{
    if (!client)
        return;
    BSTR tool = SysAllocString(name.c_str());
    BSTR toolVersion = SysAllocString(version.c_str());
    client->ReportTool(tool, toolVersion);
    client->Send();
    SysFreeString(tool);
    SysFreeString(toolVersion);
}
