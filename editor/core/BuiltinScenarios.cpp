/*
 * Builds each predefined scenario by appending elements to the scenario's lists through small
 * helpers. Every text is written in UTF-8 and converted by Cp. Each list's ids are given
 * explicitly and start at 1, and constructions and measure tokens name earlier elements by (kind,
 * id), so each id must match what the references name. BuiltinScenarios exposes the five builders
 * with their names in one static table.
 */
#include "editor/core/BuiltinScenarios.h"

#include "platform/text/Cp1252.h"

#include <array>
#include <initializer_list>
#include <memory>

namespace {

// The texts below are written in UTF-8; the model keeps code page 1252.
std::string Cp(const char* utf8)
{
    // value() throws std::bad_optional_access when the conversion gives no value, so every literal
    // in this file must have a code page 1252 form.
    return Cp1252FromUtf8(utf8).value();
}

// Generic over the element type. It returns the pointer AddTail gives back, so the caller can fill
// in the fields that belong to that kind.
template <class T>
T* Append(CObList<T>& list, int32_t id, const char* name, const char* text)
{
    auto element = std::make_unique<T>();
    element->m_nId = id;
    element->m_strName = Cp(name);
    element->m_strText = Cp(text);
    return list.AddTail(std::move(element));
}

void AddPoint(CScenario& scenario, int32_t id, const char* name, const char* text)
{
    Append(scenario.m_points, id, name, text);
}

CElementRef Ref(int32_t kind, int32_t id)
{
    return CElementRef{kind, id};
}

// Tokens written as in the tables: F function, O kind/id, Op code, Sep.
CToken Function(int32_t function)
{
    // Each token builder sets the class and the fields that class uses. Every other field keeps
    // the value CToken's default construction gives it.
    CToken t;
    t.m_nClass = tcFunction;
    t.m_nFunction = function;
    return t;
}

CToken Object(int32_t kind, int32_t id)
{
    CToken t;
    t.m_nClass = tcObject;
    t.m_nKind = kind;
    t.m_nObjectId = id;
    return t;
}

CToken Operator(int32_t op)
{
    CToken t;
    t.m_nClass = tcOperator;
    t.m_nOperator = op;
    return t;
}

CToken Separator()
{
    CToken t;
    t.m_nClass = tcSeparator;
    return t;
}

// Each token is copied into its own heap object and appended in list order, which is the order in
// which the process reads.
void AddMeasure(CScenario& scenario, int32_t id, const char* name, const char* text,
                std::initializer_list<CToken> tokens)
{
    auto measure = std::make_unique<CMeasure>();
    measure->m_nId = id;
    measure->m_strName = Cp(name);
    measure->m_strText = Cp(text);
    for (const CToken& token : tokens)
        measure->m_tokens.AddTail(std::make_unique<CToken>(token));
    scenario.m_measures.AddTail(std::move(measure));
}

} // namespace

// The scale uses points 1 and 2 (E1, E2). The single measure is the distance function applied to
// points 3 and 4 (D1, D2).
void BuildDistanceScenario(CScenario& scenario)
{
    scenario.m_strName = Cp("Distance");
    scenario.m_strText = Cp("Polyvalent");
    AddPoint(scenario, 1, "E1", "Premier point de l'echelle.");
    AddPoint(scenario, 2, "E2", "Deuxième point de l'echelle.");
    AddPoint(scenario, 3, "D1", "Premier point de la distance à mesurer.");
    AddPoint(scenario, 4, "D2", "Deuxième point de la distance à mesurer.");
    scenario.m_scale.m_nId1 = 1;
    scenario.m_scale.m_nId2 = 2;
    AddMeasure(scenario, 1, "Distance", "Le but de ce scénario: la distance entre D1 et D2 en mm.",
               {Function(mfDistance), Object(okPoint, 3), Object(okPoint, 4)});
}

// No scale point ids are set here, so the scale keeps whatever the emptying left.
void BuildAngle3ptsScenario(CScenario& scenario)
{
    scenario.m_strName = Cp("Angle3pts");
    scenario.m_strText = Cp("Polyvalent");
    AddPoint(scenario, 1, "S", "Sommet de l'angle à mesurer.");
    AddPoint(scenario, 2, "A", "Premier point de l'angle de ASB.");
    AddPoint(scenario, 3, "B", "Deuxième point de l'angle de ASB.");
    AddMeasure(scenario, 1, "Angle", "Le but de ce scénario: l'angle ASB, dans le sens trigonométrique.",
               {Function(mfAngle), Object(okPoint, 1), Object(okPoint, 2), Object(okPoint, 3)});
}

void BuildIndexScenario(CScenario& scenario)
{
    scenario.m_strName = Cp("Index");
    scenario.m_strText = Cp("Polyvalent");
    AddPoint(scenario, 1, "N1", "Premier point de la distance en numérateur.");
    AddPoint(scenario, 2, "N2", "Deuxième point de la distance en numérateur.");
    AddPoint(scenario, 3, "D1", "Premier point de la distance en dénominateur.");
    AddPoint(scenario, 4, "D2", "Deuxième point de la distance en dénominateur.");
    // The tokens read as distance(N1, N2), then the divide operator, then distance(D1, D2), giving
    // the ratio of the two distances.
    AddMeasure(scenario, 1, "Index", "Le but de ce scénario: le rapport entre les deux distances mesurées.",
               {Function(mfDistance), Object(okPoint, 1), Object(okPoint, 2), Operator(opDivide),
                Function(mfDistance), Object(okPoint, 3), Object(okPoint, 4)});
}

void BuildCerclesScenario(CScenario& scenario)
{
    scenario.m_strName = Cp("Cercles");
    scenario.m_strText = Cp("Polyvalent");
    AddPoint(scenario, 1, "c1", ".");
    AddPoint(scenario, 2, "c2", ".");
    AddPoint(scenario, 3, "c3", ".");
    AddPoint(scenario, 4, "c4", ".");

    // A three-point circle through points c1, c2 and c3.
    CMyCurve* first = Append(scenario.m_curves, 1, "CERCLE1", "Aucune.");
    first->m_nMode = cmThreePoints;
    first->m_refs = {Ref(okPoint, 1), Ref(okPoint, 2), Ref(okPoint, 3)};
    CMyCurve* second = Append(scenario.m_curves, 2, "CERCLE2", "Aucune.");
    // A circle by its centre: the centre slot holds circle 1 (a curve belongs to the point family)
    // and the first ref holds the edge point c4. This is the layout StorePick uses for
    // kRowCircleByCentre.
    second->m_nMode = cmCentre;
    second->m_refs[0] = Ref(okPoint, 4);
    second->m_centre = Ref(okCurve, 1);

    AddMeasure(scenario, 1, "Rayon1", ".", {Function(mfRadius), Object(okCurve, 1)});
    // The radius of circle 1 minus the radius of circle 2.
    AddMeasure(scenario, 2, "Différence", ".",
               {Function(mfRadius), Object(okCurve, 1), Operator(opMinus), Function(mfRadius), Object(okCurve, 2)});
}

void BuildCupuleScenario(CScenario& scenario)
{
    scenario.m_strName = Cp("Cupule");
    scenario.m_strText = Cp("Bassin de face");
    AddPoint(scenario, 1, "BSC", "Bord supérieur de la cupule.");
    AddPoint(scenario, 2, "BIC", "Bord inférieur de la cupule.");
    AddPoint(scenario, 3, "UD", "Point inférieur du U cotyloïdien droit.");
    AddPoint(scenario, 4, "UG", "Point inférieur du U cotyloïdien gauche.");
    AddPoint(scenario, 5, "SYMPH", "Milieu de la symphyse (partie supérieure).");
    AddPoint(scenario, 6, "TS", "Intersection entre la tête et l'axe du cotyle, point supérieur.");
    AddPoint(scenario, 7, "TI", "Intersection entre la tête et l'axe du cotyle, point inférieur.");
    scenario.m_scale.m_nId1 = 1;
    scenario.m_scale.m_nId2 = 2;

    // HORIZ runs through the two U points (3, 4) and AXE_CUP through the cup's edges (1, 2).
    CAxis_2* horiz = Append(scenario.m_axes2, 1, "HORIZ", "Ligne des U cotyloïdiens.");
    horiz->m_ref1 = Ref(okPoint, 3);
    horiz->m_ref2 = Ref(okPoint, 4);
    CAxis_2* cupAxis = Append(scenario.m_axes2, 2, "AXE_CUP", "Axe de la cupule.");
    cupAxis->m_ref1 = Ref(okPoint, 1);
    cupAxis->m_ref2 = Ref(okPoint, 2);
    // VERT is the perpendicular through SYMPH (point 5) to HORIZ (axis 1).
    CPerpend* vert = Append(scenario.m_perpends, 1, "VERT", "Ligne médiane du bassin.");
    vert->m_point = Ref(okPoint, 5);
    vert->m_line = Ref(okAxis2, 1);
    CMiddle* cotyle = Append(scenario.m_middles, 1, "COTYLE", "Centre de la cupule.");
    cotyle->m_ref1 = Ref(okPoint, 1);
    cotyle->m_ref2 = Ref(okPoint, 2);

    AddMeasure(scenario, 1, "Latéralisation",
               "Distance entre le centre de la cupule et la perpendiculaire à la ligne des U passant par la "
               "symphyse pubienne.",
               {Function(mfDistance), Object(okMiddle, 1), Object(okPerpend, 1)});
    AddMeasure(scenario, 2, "Ascension", "Distance entre le centre de la cupule et la ligne des U.",
               {Function(mfDistance), Object(okMiddle, 1), Object(okAxis2, 1)});
    AddMeasure(scenario, 3, "Inclinaison", "Angle entre l'axe de la cupule et la ligne des U.",
               {Function(mfAngle), Object(okAxis2, 2), Object(okAxis2, 1)});
    // The process starts with the cup axis object and a separator. It then takes distance(TI, BIC)
    // minus distance(BSC, TS).
    AddMeasure(scenario, 4, "Usure",
               "Mesure de l'usure du polyéthylène selon Charnley (ceci est un exemple, d'autres méthodes sont "
               "recommandées).",
               {Object(okAxis2, 2), Separator(), Function(mfDistance), Object(okPoint, 7), Object(okPoint, 2),
                Operator(opMinus), Function(mfDistance), Object(okPoint, 1), Object(okPoint, 6)});
}

std::span<const CBuiltinScenario> BuiltinScenarios()
{
    // The table is static, so the returned span stays valid for the rest of the run. Its order is
    // the menu's order.
    static const std::array<CBuiltinScenario, 5> kScenarios = {{
        {"Distance", BuildDistanceScenario},
        {"Angle3pts", BuildAngle3ptsScenario},
        {"Index", BuildIndexScenario},
        {"Cercles", BuildCerclesScenario},
        {"Cupule", BuildCupuleScenario},
    }};
    return kScenarios;
}
