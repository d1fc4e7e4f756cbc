/*
 * Passes forward and backward conversions to the model in m_model and turns its success flag into
 * 0, or into what ReportGridError returns on failure. The update here checks and stores the data
 * folder but builds no model: it ends in an error and null.
 */
#include "coordinates/transform/grids/geo2d_trans_base.h"

#include "coordinates/transform/engine/file_util.h"
#include "coordinates/transform/engine/library_state.h"
#include "coordinates/transform/grids/grid_error_log.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {
const char* const kModelNames[] = {"NADCON", "ELLIPSSURF", nullptr};
}

CTGeo2DTransBase::~CTGeo2DTransBase() {
    // The model is owned and deleted here unless m_modelIsSelf is set; deleting it then would
    // destroy this object a second time.
    if (!m_modelIsSelf)
        delete m_model;
}

int CTGeo2DTransBase::iForward(double x, double y, double* rx, double* ry) {
    if (m_model == nullptr)
        return ReportGridError(GRID_INITIALIZATION, "CTGeo2DTransBase::iForward", nullptr);
    if (!m_model->Forward(x, y, rx, ry))
        return ReportGridError(GRID_FORWARD, "CTGeo2DTransBase::iForward", nullptr);
    return 0;
}

int CTGeo2DTransBase::iBackward(double x, double y, double* rx, double* ry) {
    if (m_model == nullptr)
        return ReportGridError(GRID_INITIALIZATION, "CTGeo2DTransBase::iBackward", nullptr);
    if (!m_model->Backward(x, y, rx, ry))
        return ReportGridError(GRID_BACKWARD, "CTGeo2DTransBase::iBackward", nullptr);
    return 0;
}

bool CTGeo2DTransBase::FolderExists(const char* folder) {
    std::string host;
    struct stat status;
    return folder != nullptr && krav::DeviceToHost(krav::FromAnsi(folder), host) && stat(host.c_str(), &status) == 0 &&
           S_ISDIR(status.st_mode);
}

CTGeo2DModel* CTGeo2DTransBase::update(int id, const char* dataFolder) {
    if (!FolderExists(dataFolder)) {
        ReportGridError(GRID_NO_SUCH_DIRECTORY, "CTGeo2DTransBase::update", dataFolder);
        return nullptr;
    }
    // Reached only for an existing folder, so a bad one leaves the stored folder as it was. The id
    // is judged afterwards and does not affect what is stored.
    SetDataFolder(dataFolder);
    ReportGridError(id == MODEL_NADCON || id == MODEL_ELLIPSSURF ? GRID_CANNOT_CREATE_MODEL : GRID_INVALID_ID,
                    "CTGeo2DTransBase::update", nullptr);
    return nullptr;
}

CTGeo2DModel* CTGeo2DTransBase::CreateByName(const char* name, const char* dataFolder, void*) {
    if (name == nullptr)
        return nullptr;
    // The position in kModelNames is passed on as the id, so the table's order must match the
    // MODEL_ constants. An unknown name gives null without an error report.
    for (int id = 0; kModelNames[id] != nullptr; ++id)
        if (std::strcmp(name, kModelNames[id]) == 0)
            return update(id, dataFolder);
    return nullptr;
}

CTGeo2DModel* CTGeo2DTransBase::Release() {
    CTGeo2DModel* former = m_model;
    if (!m_modelIsSelf)
        delete m_model;
    // From here iForward and iBackward report GRID_INITIALIZATION, and the destructor's delete has
    // no effect.
    m_model = nullptr;
    m_state = 2;
    return former;
}

int CTGeo2DTransBase::SetUserValue(int value) {
    m_userValue = value;
    return value;
}

void CTGeo2DTransBase::SetDataFolder(const char* folder) {
    if (folder == nullptr)
        return;
    // The stored folder ends in a backslash so that a file name can follow directly: "\\nad\\fuzz"
    // is stored as "\\nad\\fuzz\\", and an empty folder as a single backslash.
    size_t length = std::strlen(folder);
    if (length > 0 && folder[length - 1] == '\\')
        std::snprintf(m_dataFolder, sizeof m_dataFolder, "%s", folder);
    else
        std::snprintf(m_dataFolder, sizeof m_dataFolder, "%s\\", folder);
}
