"""Rewrites seeds written by our writer (corpus/ours_*) with numpy.savez, as users do
when they filter or rebuild result files: ZIP64 local headers, 64-byte aligned NPY
headers, '|S' byte strings, Fortran order, and a compressed copy that must be refused."""
import os

import numpy as np

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def save(name, arrays, compressed=False):
    path = os.path.join(here, name)
    with open(path, "wb") as f:  # a file object keeps numpy from adding ".npz"
        (np.savez_compressed if compressed else np.savez)(f, **arrays)


plain = dict(np.load(os.path.join(here, "ours_plain")))
save("numpy_rebuilt", plain)
fortran = dict(plain)
fortran["data"] = np.asfortranarray(plain["data"])
fortran["average_data"] = np.asfortranarray(plain["average_data"])
save("numpy_fortran", fortran)
save("numpy_compressed", plain, compressed=True)
save("numpy_mm", dict(np.load(os.path.join(here, "ours_mm"))))
