"""The process-value classes and their list type (concrete models live in their own areas)."""
import pytest

import kestrova as k


def test_classes_and_names():
    assert k.ProcessValue is k.core_ProcessValue
    assert issubclass(k.core_ProcessModel, k.core_ProcessValue)
    for name in ("getName", "setName", "modelType", "outputType", "sourceName", "sourceNum",
                 "analyticPath", "calculatePath"):
        assert callable(getattr(k.core_ProcessValue, name))
    for name in ("factors", "model_discount", "model_discountBond", "model_spot",
                 "model_forward"):
        assert callable(getattr(k.core_ProcessModel, name))


@pytest.mark.parametrize("cls", [k.core_ProcessValue, k.core_ProcessModel])
def test_bases_are_abstract(cls):
    with pytest.raises(AttributeError, match="No constructor defined"):
        cls()


def test_process_value_vector_takes_only_process_values():
    v = k.ProcessValueVector()
    assert len(v) == 0 and not v
    with pytest.raises(TypeError):
        v.append(k.core_Rsg(11, 2, 1, 0, False, "pseudo", "knuth", "uniform"))
