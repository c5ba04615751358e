import pytest

import kestrova as k


@pytest.fixture(autouse=True)
def restore_evaluation_date():
    """Every test leaves QuantLib's global evaluation date as it found it."""
    saved = k.Settings.getEvaluationDate()
    yield
    k.Settings.setEvaluationDate(saved)
