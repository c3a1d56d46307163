#pragma once
// One token of a measure's calculation, and the code tables that the editor
// and the measuring program share.

#include "platform/archive/Archive.h"

#include <cstdint>

enum TokenClass : int32_t {
    tcFunction = 1,
    tcObject = 2,
    tcConstant = 3,
    tcOperator = 4,
    tcParen = 5,
    tcSeparator = 6,
};

enum MeasureFunction : int32_t {
    mfDistance = 1,
    mfAngle = 2,
    mfObtuseAngle = 3,
    mfRadius = 4,
    mfMeasure = 5,
    mfSurface = 6,
    mfSide = 7,
};

enum ObjectKind : int32_t {
    okPoint = 1,
    okAxis2 = 2,
    okAxis4 = 3,
    okPerpend = 4,
    okParallel = 5,
    okMiddle = 6,
    okIntersec = 7,
    okCurve = 8,
    okArrow = 9,
    okHorizontal = 10,
    okVertical = 11,
    okEllipse = 12,
    okPolygon = 13,
    okLayerPoint = 14,
};

enum OperatorCode : int32_t {
    opPlus = 1,
    opMinus = 2,
    opTimes = 3,
    opDivide = 4,
    opCos = 5,
    opSin = 6,
    opTan = 7,
    opACos = 8,
    opASin = 9,
    opATan = 10,
};

enum ParenCode : int32_t {
    parenOpen = 1,
    parenClose = 2,
};

constexpr int kFunctionCount = 7;
constexpr int kOperatorCount = 10;

// The keyword of a measure function ("Distance[", ...), in code page 1252;
// nullptr for a code outside the table.
const char* MeasureFunctionKeyword(int32_t function);
// The text of an operator (" + ", "Cos", ...); nullptr outside the table.
const char* OperatorText(int32_t op);

// A significant point of a layer group: the group's id in the low 8 bits,
// the point's 1-based number above them.
constexpr int32_t LayerPointId(int32_t groupId, int32_t pointNumber) { return groupId + 256 * pointNumber; }
constexpr int32_t LayerGroupOf(int32_t layerPointId) { return layerPointId & 0xFF; }
constexpr int32_t LayerPointNumberOf(int32_t layerPointId) { return layerPointId >> 8; }

class CToken : public CObject {
    DECLARE_SERIAL(CToken)
public:
    int32_t m_nClass = 0;
    int32_t m_nFunction = 0;
    int32_t m_nKind = 0;
    int32_t m_nObjectId = 0; // the referenced element, or the measure that "Mesure[" includes
    int32_t m_nOperator = 0;
    int32_t m_nParen = 0;
    double m_dConstant = 0.0;

    void Serialize(CArchive& ar) override;
};
