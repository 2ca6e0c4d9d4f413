// Takes one face out of an OpenType collection (.ttc), since the page's Python reads single font files only.

/** The face whose name table holds `family`, as a stand-alone OpenType file. */
export function faceFromCollection(collection: Buffer, family: string): Buffer {
  if (collection.toString("latin1", 0, 4) !== "ttcf") throw new Error("not an OpenType collection");
  const wanted = Buffer.from(family, "utf16le").swap16();
  const faceCount = collection.readUInt32BE(8);
  for (let face = 0; face < faceCount; face++) {
    const tables = tablesOf(collection, collection.readUInt32BE(12 + 4 * face));
    const names = tables.find(({ tag }) => tag === "name");
    if (names && collection.subarray(names.offset, names.offset + names.length).includes(wanted)) {
      return standAlone(collection, collection.readUInt32BE(12 + 4 * face), tables);
    }
  }
  throw new Error(`the collection has no face "${family}"`);
}

interface TableRecord {
  tag: string;
  checksum: number;
  offset: number;
  length: number;
}

function tablesOf(font: Buffer, start: number): TableRecord[] {
  return Array.from({ length: font.readUInt16BE(start + 4) }, (_, index) => {
    const record = start + 12 + 16 * index;
    return {
      tag: font.toString("latin1", record, record + 4),
      checksum: font.readUInt32BE(record + 4),
      offset: font.readUInt32BE(record + 8),
      length: font.readUInt32BE(record + 12),
    };
  });
}

/** The face's own header and table directory, then its tables, each on a four-byte boundary as the format wants. */
function standAlone(collection: Buffer, start: number, tables: TableRecord[]): Buffer {
  const directoryLength = 12 + 16 * tables.length;
  const padded = (length: number) => (length + 3) & ~3;
  const size = tables.reduce((total, { length }) => total + padded(length), directoryLength);
  const font = Buffer.alloc(size);
  collection.copy(font, 0, start, start + 12);
  let offset = directoryLength;
  tables.forEach(({ tag, checksum, offset: from, length }, index) => {
    const record = 12 + 16 * index;
    font.write(tag, record, "latin1");
    font.writeUInt32BE(checksum, record + 4);
    font.writeUInt32BE(offset, record + 8);
    font.writeUInt32BE(length, record + 12);
    collection.copy(font, offset, from, from + length);
    offset += padded(length);
  });
  return font;
}
