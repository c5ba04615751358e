"""Kestrova: economic scenario generation and a derivatives toolkit on QuantLib.

QuantLib's classes keep their names (Date, Period, Calendar, ...); the system's own classes
carry the prefix core_. help(k.core_X) describes a class, its constructor forms with their
argument names (keyword arguments are accepted) and its methods.
"""

# The package is the extension module _kestrova seen through SWIG's generated proxy
# (kestrova._core), whose names are the package's own, finished by the Python modules below:
# conversions of the caller's values, the methods written in Python, the classes that adopt a
# factory's object, and keyword arguments for every wrapped constructor.
import _kestrova

from kestrova import _core

for _name, _value in vars(_core).items():
    if not _name.startswith("__"):
        globals()[_name] = _value

__version__: str = _kestrova.__version__

# Enumerators declared inside classes (Thirty360_BondBasis, DateGeneration_Backward, ...) are
# module constants too.
for _name in dir(_kestrova):
    _value = getattr(_kestrova, _name)
    if _name not in globals() and "_" in _name and type(_value) is int:
        globals()[_name] = _value

from kestrova import conversions as _conversions

_conversions.install(globals())

from kestrova import _values
from kestrova._generation import (
    core_Rsg,
    core_RsgExternal,
    core_RsgLatinHs,
    core_ScenarioGenerator,
    core_ScenarioGenerator2,
)
from kestrova._instruments import (
    CmsZeroLeg,
    core_VanillaSwapCCPExt,
    core_VanillaSwapExt,
    core_VanillaSwapExtPartialGreekEngine,
)
from kestrova._models import (
    core_AdditionOperCalc,
    core_DivisionOperCalc,
    core_MinusOperCalc,
    core_MultiplicationOperCalc,
    core_PlusOperCalc,
    core_SubtractionOperCalc,
)
from kestrova._payoffs import (
    core_AdditionPayoffMC,
    core_BetweenDatesFunctionPayoffMC,
    core_BinaryFunctionPayoffMC,
    core_DatesConditionMC,
    core_DatesFunctionPayoffMC,
    core_DivisionPayoffMC,
    core_MinusPayoffMC,
    core_MultiplicationPayoffMC,
    core_PlusPayoffMC,
    core_RelationalConditionMC,
    core_SubtractionPayoffMC,
)
from kestrova._values import MatrixRow

# Other names of the same classes and functions.
ProcessValue = _core.core_ProcessValue
PayoffMC = _core.core_PayoffMC
ConditionMC = _core.core_ConditionMC
VanillaSwap_Payer = _core.Swap.Payer
VanillaSwap_Receiver = _core.Swap.Receiver
core_MarketConvension = _core.MarketConvension
core_BootstrapCurve = _core.YieldCurveFactory.bootstrapping_generic
core_BootstapSwapCurveCCP = _core.YieldCurveFactory.bootstrapping_ccp

# The factories' builders are the adopting classes' business.
for _name in [
    "new_core_Rsg",
    "new_core_RsgExternal",
    "new_core_RsgLatinHs",
    "new_core_ScenarioGenerator",
    "new_core_ScenarioGenerator2",
    "new_core_VanillaSwapExt",
    "new_core_VanillaSwapCCPExt",
    "new_core_VanillaSwapExtPartialGreekEngine",
]:
    del globals()[_name]

from kestrova import _classes, _constructors

_classes.finish(globals(), __name__, _core._swig_repr, _constructors.CONSTRUCTORS)
del _name, _value, _classes, _constructors

# One-call runs and configured runs.
from kestrova.config import run_config
from kestrova.simulation import simulate
