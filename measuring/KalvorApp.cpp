#include "measuring/KalvorApp.h"

CKalvorApp& KalvorApp()
{
    static CKalvorApp theApp;
    return theApp;
}
