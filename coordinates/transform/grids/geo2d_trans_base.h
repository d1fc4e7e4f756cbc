// Base of the library's two-dimensional grid transformations: the data folder of the model's
// files, the model object that does the work, and the forward and backward entry points that
// report failures to the error log. Subclasses create their model in update().
#pragma once

#include "krav_export.h"

// The object that performs a transformation: forward and backward answer non-zero on success.
class KRAV_API CTGeo2DModel {
public:
    virtual ~CTGeo2DModel() {}
    virtual int Forward(double x, double y, double* rx, double* ry) = 0;
    virtual int Backward(double x, double y, double* rx, double* ry) = 0;
};

class KRAV_API CTGeo2DTransBase {
public:
    enum { MODEL_NADCON = 0, MODEL_ELLIPSSURF = 1 };

    CTGeo2DTransBase() = default;
    CTGeo2DTransBase(const CTGeo2DTransBase&) = delete;
    CTGeo2DTransBase& operator=(const CTGeo2DTransBase&) = delete;
    virtual ~CTGeo2DTransBase();

    // 0 on success, else the error code (30019 without a model, 30023 when the model refuses).
    virtual int iForward(double x, double y, double* rx, double* ry);
    // The same backwards (30024).
    virtual int iBackward(double x, double y, double* rx, double* ry);
    // (Re)creates the model of the id from a data folder; the base creates none.
    virtual CTGeo2DModel* update(int id, const char* dataFolder);
    // update() for the model named "NADCON" or "ELLIPSSURF"; none for another name.
    virtual CTGeo2DModel* CreateByName(const char* name, const char* dataFolder, void* extra);
    // Destroys a separate model, forgets it and answers it.
    virtual CTGeo2DModel* Release();
    virtual int SetUserValue(int value);

    // Copies the folder and ends it with a backslash; null changes nothing.
    void SetDataFolder(const char* folder);
    const char* GetDataFolder() const { return m_dataFolder; }
    int IsReady() const { return m_ready; }
    int GetState() const { return m_state; }
    CTGeo2DModel* GetModel() const { return m_model; }

protected:
    // True when `folder` exists in the device file system.
    static bool FolderExists(const char* folder);

    int m_userValue = 0;
    int m_ready = 0;
    char m_dataFolder[260] = {0};
    int m_state = 0;
    CTGeo2DModel* m_model = nullptr;
    bool m_modelIsSelf = false; // a subclass that is its own model sets this
};
