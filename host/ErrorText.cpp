/*
 * Maps status codes to string-table ids through one constant table, which is searched from the top
 * and also handed out whole as a span.
 */
#include "host/ErrorText.h"

#include <d3d9.h>

#include "host/SaverErrors.h"
#include "resources/resource.h"

namespace {

// The first matching row wins, so a second row for the same code would never be reached.
constexpr ErrorTextEntry kErrorTexts[] = {
    {E_FAIL, IDS_ERR_GENERIC},
    {SAVER_E_NODIRECT3D, IDS_ERR_NODIRECT3D},
    {SAVER_E_INITFAILED, IDS_ERR_INITFAILED},
    {SAVER_E_CREATEDEVICE, IDS_ERR_CREATEDEVICE},
    {SAVER_E_NOCOMPATIBLEDEVICES, IDS_ERR_NOCOMPATIBLEDEVICES},
    {SAVER_E_NOHARDWAREDEVICE, IDS_ERR_NOHARDWAREDEVICE},
    {SAVER_E_HALNOTCOMPATIBLE, IDS_ERR_HALNOTCOMPATIBLE},
    {SAVER_E_HALNOTCOMPATIBLEMODE, IDS_ERR_HALNOTCOMPATIBLEMODE},
    {SAVER_E_MEDIANOTFOUND, IDS_ERR_MEDIANOTFOUND},
    {SAVER_E_RESETFAILED, IDS_ERR_RESETFAILED},
    {E_OUTOFMEMORY, IDS_ERR_OUTOFMEMORY},
    {D3DERR_OUTOFVIDEOMEMORY, IDS_ERR_OUTOFVIDEOMEMORY},
    {SAVER_E_NOPREVIEW, IDS_ERR_NOPREVIEW},
};

}  // namespace

std::span<const ErrorTextEntry> ErrorTextTable() { return kErrorTexts; }

UINT ErrorTextStringId(HRESULT code, bool& hasOwnText) {
    for (const ErrorTextEntry& entry : kErrorTexts) {
        if (entry.code == code) {
            hasOwnText = true;
            return entry.stringId;
        }
    }
    // E_FAIL has a row with this same string, so only hasOwnText tells it apart from an unknown
    // code.
    hasOwnText = false;
    return IDS_ERR_GENERIC;
}
