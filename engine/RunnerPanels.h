#pragma once
// The five side panels as the scenario runner drives them. The runner holds
// what each panel shows (the fields below) and owns the panels through this
// interface: it creates them, has them show its fields again after a change,
// reads the one value typed in them and destroys them. The program's panels
// are dialogs (measuring/panels); without panels the runner plays all the same
// and nothing is shown.

#include <optional>
#include <string>

// The panels, by their dialog template.
enum RunnerPanel : int {
    rpScenario = 145, // the scenario: name, measures done out of the total, next and previous measure
    rpMeasure = 146,  // the current measure: name, description, result, number, next and previous point
    rpInfo = 147,     // the construction the current point belongs to
    rpPoint = 148,    // the current point: name, description, position
    rpScale = 149,    // the scale phase: the reference length, the next scale point, "Validation"
};

// What each panel shows. Texts are UTF-8, ready to show.
struct CScenarioPanelFields {
    std::string m_strScenarioName;
    int m_nDone = 0; // measures done
    int m_nMeasureTotal = 0;
};

struct CMeasurePanelFields {
    std::string m_strMeasureName;
    std::string m_strMeasureText;
    double m_dResult = 0.0;   // 999999 in blind mode
    int m_nMeasureNumber = 0; // 1-based
};

struct CInfoPanelFields {
    std::string m_strInfoName; // shown in capitals
    std::string m_strInfoText;
};

struct CPointPanelFields {
    std::string m_strPointName; // shown in capitals
    std::string m_strPointText;
    int m_nX = 0; // image pixels
    int m_nY = 0;
};

struct CScalePanelFields {
    double m_dValue = 0.0; // the reference length in millimetres, 0 to 1000
};

class CRunnerPanels {
public:
    virtual ~CRunnerPanels() = default;

    // Creates the panel's window on the main frame, showing the runner's
    // fields, and places it in the column.
    virtual void Create(RunnerPanel panel) = 0;
    virtual bool IsCreated(RunnerPanel panel) const = 0;
    // Destroys the panel's window, when it has one.
    virtual void Destroy(RunnerPanel panel) = 0;
    // Shows the runner's fields of that panel again.
    virtual void Refresh(RunnerPanel panel) = 0;
    // The reference length typed in the scale panel, checked to lie between
    // 0 and 1000; nullopt, after the panel's own message, when it does not.
    virtual std::optional<double> ReadScaleValue() = 0;
};
