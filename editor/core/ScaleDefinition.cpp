// The scenario's own scale: the question, the default length, the mode, and
// the pick of its points through the pending mechanism.

#include "editor/core/KalpenEditing.h"

void CKalpenEditing::DefineScale()
{
    CScale& scale = m_scenario.m_scale;
    if (!m_pPrompts || !m_pPrompts->AskYesNo(KalpenTexts::kOwnScaleQuestion)) {
        scale.m_nId1 = scale.m_nId2 = scale.m_nId3 = 0;
        // A scale still waiting for its points ends here: nothing of it is
        // left pending to be validated into a scale with no points.
        if (m_bScalePending)
            AbandonPending();
        OnOwnScaleChanged(false);
        return;
    }
    // Whatever was pending is dropped, a scale under way starts again.
    DestroyPending();
    m_nPendingKind = 1;
    m_bScalePending = true;
    m_pick.Reset();
    if (std::optional<double> value = m_pPrompts->AskValue(KalpenTexts::kScaleDefaultPrompt, 0.0)) {
        scale.m_nDefined = 1;
        scale.m_dValue = *value;
    } else {
        scale.m_nDefined = 0;
    }
    scale.m_nMode = m_pPrompts->AskScaleMode() == 0 ? smTwoPoints : smCircle;
    OnPickStarted(ScalePickPrompt(scale.m_nMode));
}
