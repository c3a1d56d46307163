#pragma once
// The bodies of the fuzz targets: each reads arbitrary bytes the way the
// programs read that kind of file, and checks what a read promises (a
// refused read leaves its object as it was, an accepted one writes back to
// data that reads again into the same thing). A broken promise throws
// PromiseBroken; the libFuzzer entry points let it escape (a crash), the
// replay test reports it.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace kalvor::fuzz {

class PromiseBroken : public std::logic_error {
public:
    explicit PromiseBroken(const std::string& what) : std::logic_error(what) {}
};

// Scenario file (.sce): CScenario::Serialize reading.
void ReadScenario(std::span<const uint8_t> data);
// Measurement file (.kvr): CKalvorDoc::Serialize reading. Needs a
// QApplication (the document's runner owns panel widgets).
void ReadMeasurement(std::span<const uint8_t> data);
// Layer file (.lay): CLayer::Serialize reading, as CLayer::ReadFromFile does.
void ReadLayer(std::span<const uint8_t> data);
// Picture file of any format, recognised by content: CImage::LoadFromMemory.
void LoadImage(std::span<const uint8_t> data);
// The picture block of layer files alone: CImage::Serialize reading.
void ReadPictureBlock(std::span<const uint8_t> data);
// Installation script (INF): read as setup opens it, then every section
// queued as an install section; whatever is queued lies inside the folders
// given to the script.
void ReadInf(std::span<const uint8_t> data);
// Spreadsheet workbook (.xls), as an export's append reads it before it
// writes the workbook again: DecodeWorkbook (the records checked, the
// values read through freexl), then the workbook written and read back.
void ReadWorkbook(std::span<const uint8_t> data);

struct Target {
    const char* name; // also the folder of its corpus and of its regression inputs
    void (*run)(std::span<const uint8_t>);
};

// Every target, by name: scenario, measurement, layer, image, picture, inf, workbook.
std::span<const Target> Targets();

} // namespace kalvor::fuzz
