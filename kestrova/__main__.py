"""python -m kestrova: the kestrova command (run, info, report, export)."""
import sys

from kestrova.cli import main

if __name__ == "__main__":
    sys.exit(main())
