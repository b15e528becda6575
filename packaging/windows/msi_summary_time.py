#!/usr/bin/env python3
"""Gives every time in an MSI's summary information one given time, in place.

    msi_summary_time.py MSI SECONDS_SINCE_1970

wixl writes the time of the build there (created, last saved, and last
printed when present), whatever SOURCE_DATE_EPOCH says, so two builds of one
commit differ in those bytes alone. An MSI is a compound file: the summary
stream sits in sectors that need not follow one another, so each byte of it
is found through the file's allocation tables, never by searching.
"""
import struct
import sys

SUMMARY = "\x05SummaryInformation"
FILETIME = 64  # VT_FILETIME
TIME_PROPERTIES = {11, 12, 13}  # last printed, created, last saved
END_OF_CHAIN = 0xFFFFFFFA  # this and above end a chain or mark a free sector


class CompoundFile:
    def __init__(self, data):
        if data[:8] != b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1":
            raise ValueError("not a compound file")
        self.data = data
        self.sector = 1 << struct.unpack_from("<H", data, 30)[0]
        self.mini_sector = 1 << struct.unpack_from("<H", data, 32)[0]
        fat_sectors, directory = struct.unpack_from("<II", data, 44)
        self.cutoff, minifat, _, difat, difat_sectors = struct.unpack_from("<5I", data, 56)
        fat_list = list(struct.unpack_from("<109I", data, 76))
        per_sector = self.sector // 4
        for _ in range(difat_sectors):
            entries = struct.unpack_from("<%dI" % per_sector, data, self.offset(difat))
            fat_list += entries[:-1]
            difat = entries[-1]
        self.fat = []
        for sector in fat_list[:fat_sectors]:
            self.fat += struct.unpack_from("<%dI" % per_sector, data, self.offset(sector))
        self.entries = self.read_entries(directory)
        root_start = self.entries[0][2]
        self.mini_stream = self.chain(root_start)
        self.minifat = []
        for sector in self.chain(minifat):
            self.minifat += struct.unpack_from("<%dI" % per_sector, data, self.offset(sector))

    def offset(self, sector):
        return (sector + 1) * self.sector

    def chain(self, start, table=None):
        table = self.fat if table is None else table
        sectors = []
        while start < END_OF_CHAIN:
            if start >= len(table) or len(sectors) > len(table):
                raise ValueError("a broken sector chain")
            sectors.append(start)
            start = table[start]
        return sectors

    def read_entries(self, directory):
        entries = []
        for sector in self.chain(directory):
            base = self.offset(sector)
            for at in range(base, base + self.sector, 128):
                length = min(struct.unpack_from("<H", self.data, at + 64)[0], 64) & ~1
                raw = self.data[at : at + max(length - 2, 0)]
                name = raw.decode("utf-16-le", "surrogatepass")
                start, size = struct.unpack_from("<IQ", self.data, at + 116)
                entries.append((name, self.data[at + 66], start, size))
        return entries

    def stream_offsets(self, name):
        """The file offset of each byte of the stream NAME."""
        for entry_name, kind, start, size in self.entries:
            if kind == 2 and entry_name == name:
                break
        else:
            raise ValueError("no stream " + repr(name))
        if size >= self.cutoff:
            return [self.offset(s) + i for s in self.chain(start) for i in range(self.sector)][:size]
        offsets = []
        for mini in self.chain(start, self.minifat):
            at = mini * self.mini_sector
            container = self.mini_stream[at // self.sector]
            base = self.offset(container) + at % self.sector
            offsets += range(base, base + self.mini_sector)
        return offsets[:size]


def set_summary_times(data, seconds):
    document = CompoundFile(bytes(data))
    where = document.stream_offsets(SUMMARY)
    stream = bytes(data[i] for i in where)
    section = struct.unpack_from("<I", stream, 44)[0]
    count = struct.unpack_from("<I", stream, section + 4)[0]
    filetime = struct.pack("<Q", (seconds + 11644473600) * 10000000)
    changed = 0
    for n in range(count):
        pid, at = struct.unpack_from("<II", stream, section + 8 + 8 * n)
        value = section + at
        if pid in TIME_PROPERTIES and struct.unpack_from("<I", stream, value)[0] == FILETIME:
            for i, byte in enumerate(filetime):
                data[where[value + 4 + i]] = byte
            changed += 1
    return changed


def main():
    if len(sys.argv) != 3 or not sys.argv[2].isdigit():
        sys.exit("usage: msi_summary_time.py MSI SECONDS_SINCE_1970")
    with open(sys.argv[1], "rb") as f:
        data = bytearray(f.read())
    try:
        changed = set_summary_times(data, int(sys.argv[2]))
    except (ValueError, struct.error, IndexError) as e:
        sys.exit("%s: %s" % (sys.argv[1], e))
    if changed == 0:
        sys.exit("%s: its summary information holds no time" % sys.argv[1])
    with open(sys.argv[1], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
