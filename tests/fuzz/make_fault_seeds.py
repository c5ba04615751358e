"""Seeds for the faults the reader must catch, made from corpus/ours_plain: a flipped byte in
each entry's values, a data entry smuggled in as a local entry only, local headers that
contradict the central directory, and records rebuilt with numpy (sound CRC-32s) that
contradict each other: grid dates reversed or all equal, average_data of the wrong height."""
import io
import os
import struct
import zipfile
import zlib

import numpy as np

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
plain = open(os.path.join(here, "ours_plain"), "rb").read()


def save(name, data):
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)


def contents(name):
    with zipfile.ZipFile(io.BytesIO(plain)) as z:
        info = z.getinfo(name)
    n, m = struct.unpack("<HH", plain[info.header_offset + 26:info.header_offset + 30])
    return info.header_offset, info.header_offset + 30 + n + m, info.file_size


for entry in ["gen_info", "timegrid", "models", "data", "average_data", "input_json"]:
    _, start, size = contents(entry + ".npy")
    b = bytearray(plain)
    b[start + size - 3] ^= 0x10
    save("fault_crc_" + entry, bytes(b))

# a second data.npy that only a local header mentions, just before the central directory
cd_offset = struct.unpack("<I", plain[-6:-2])[0]
arr = np.load(io.BytesIO(plain))["data"]
npy = io.BytesIO()
np.save(npy, np.full(arr.shape, 42.0))
body = npy.getvalue()
local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0, zlib.crc32(body), len(body),
                    len(body), 8, 0) + b"data.npy"
smuggled = plain[:cd_offset] + local + body + plain[cd_offset:-6] + \
    struct.pack("<I", cd_offset + len(local) + len(body)) + plain[-2:]
save("fault_smuggled_data", smuggled)

# a local header whose CRC-32 contradicts the directory
offset, _, _ = contents("timegrid.npy")
b = bytearray(plain)
b[offset + 14:offset + 18] = b"\x01\x02\x03\x04"
save("fault_local_crc", bytes(b))

records = dict(np.load(io.BytesIO(plain)))


def rebuilt(name, **changes):
    out = dict(records, **changes)
    f = io.BytesIO()
    np.savez(f, **out)
    save(name, f.getvalue())


grid = records["timegrid"].copy()
grid["date"] = grid["date"][::-1]
rebuilt("fault_dates_reversed", timegrid=grid)
grid = records["timegrid"].copy()
grid["date"] = grid["date"][0]
rebuilt("fault_dates_equal", timegrid=grid)
rebuilt("fault_average_rows", average_data=np.zeros((1000, records["average_data"].shape[1])))
