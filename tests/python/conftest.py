import pytest

import kestrova as k


@pytest.fixture(autouse=True)
def restore_evaluation_date():
    """Every test leaves QuantLib's global evaluation date as it found it."""
    saved = k.Settings.getEvaluationDate()
    yield
    k.Settings.setEvaluationDate(saved)


@pytest.fixture
def today(request):
    """The test module's reference date: its TODAY (day, month, year), else 15 January 2021.
    It is set as QuantLib's evaluation date unless the module says SETS_EVALUATION_DATE = False."""
    d = k.Date(*getattr(request.module, "TODAY", (15, 1, 2021)))
    if getattr(request.module, "SETS_EVALUATION_DATE", True):
        k.setEvaluationDate(d)
    return d
