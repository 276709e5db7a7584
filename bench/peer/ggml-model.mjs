// Reads the Parakeet ggml model file the speech engine loads: the header
// values, mel filters, analysis window, TDT durations and vocabulary, then
// the tensors, each turned into a Float32Array on request (F32, F16 and Q8_0).
import fs from 'node:fs';

const GGML_FILE_MAGIC = 0x67676d6c;
const TYPE_F32 = 0, TYPE_F16 = 1, TYPE_Q8_0 = 8, TYPE_I32 = 26;

function halfToFloat(h) {
  const s = h & 0x8000 ? -1 : 1;
  const e = (h >> 10) & 0x1f;
  const m = h & 0x3ff;
  if (e === 0) return s * m * 2 ** -24;
  if (e === 31) return m ? NaN : s * Infinity;
  return s * (1 + m / 1024) * 2 ** (e - 15);
}

export class ParakeetFile {
  constructor(file) {
    this.fd = fs.openSync(file, 'r');
    this.pos = 0;
    if (this.u32() !== GGML_FILE_MAGIC) throw new Error(`${file}: not a ggml model`);
    const names = ['nVocab', 'nAudioCtx', 'nAudioState', 'nAudioHead', 'nAudioLayer', 'nMels', 'ftype', 'nFft',
      'subsampling', 'subsamplingChannels', 'convKernel', 'predDim', 'predLayers', 'nDurations', 'maxTokensPerFrame'];
    this.hparams = {};
    for (const n of names) this.hparams[n] = this.i32();
    const nMel = this.i32(), nBins = this.i32();
    this.filters = { nMel, nBins, data: this.f32s(nMel * nBins) };
    this.window = this.f32s(this.i32());
    const d = this.bytesView(4 * this.hparams.nDurations);
    this.durations = Array.from({ length: this.hparams.nDurations }, (_, i) => d.readUInt32LE(4 * i));
    const nPieces = this.i32();
    this.vocab = [];
    for (let i = 0; i < nPieces; ++i) this.vocab.push(this.bytesView(this.u32()).toString('utf8'));
    this.tensors = new Map();
    const size = fs.fstatSync(this.fd).size;
    while (this.pos < size) {
      const nDims = this.i32(), nameLength = this.i32(), type = this.i32();
      const ne = Array.from({ length: nDims }, () => this.i32());
      const name = this.bytesView(nameLength).toString('utf8');
      const count = ne.reduce((a, b) => a * b, 1);
      const length = type === TYPE_F32 || type === TYPE_I32 ? 4 * count : type === TYPE_F16 ? 2 * count
        : type === TYPE_Q8_0 ? (count / 32) * 34 : -1;
      if (length < 0) throw new Error(`${name}: tensor type ${type} not read here`);
      this.tensors.set(name, { ne, type, offset: this.pos, length });
      this.pos += length;
    }
  }

  bytesView(n) {
    const b = Buffer.alloc(n);
    if (n > 0 && fs.readSync(this.fd, b, 0, n, this.pos) !== n) throw new Error('model file ends early');
    this.pos += n;
    return b;
  }
  i32() { return this.bytesView(4).readInt32LE(0); }
  u32() { return this.bytesView(4).readUInt32LE(0); }
  f32s(n) {
    const b = this.bytesView(4 * n);
    return new Float32Array(b.buffer.slice(b.byteOffset, b.byteOffset + 4 * n));
  }

  has(name) { return this.tensors.has(name); }

  // The tensor's values in the file's order (ne[0] fastest).
  tensor(name) {
    const t = this.tensors.get(name);
    if (!t) throw new Error(`model has no tensor ${name}`);
    const b = Buffer.alloc(t.length);
    fs.readSync(this.fd, b, 0, t.length, t.offset);
    const count = t.ne.reduce((a, c) => a * c, 1);
    const out = new Float32Array(count);
    if (t.type === TYPE_F32) {
      out.set(new Float32Array(b.buffer, b.byteOffset, count));
    } else if (t.type === TYPE_F16) {
      for (let i = 0; i < count; ++i) out[i] = halfToFloat(b.readUInt16LE(2 * i));
    } else if (t.type === TYPE_Q8_0) {
      const q = new Int8Array(b.buffer, b.byteOffset, b.length);
      for (let blk = 0; blk < count / 32; ++blk) {
        const scale = halfToFloat(b.readUInt16LE(34 * blk));
        for (let i = 0; i < 32; ++i) out[32 * blk + i] = scale * q[34 * blk + 2 + i];
      }
    } else {
      throw new Error(`${name}: tensor type ${t.type} not read here`);
    }
    return { ne: t.ne, data: out };
  }

  // A linear layer's weight [out][in] (ne = [in, out]) as the [in, out]
  // matrix a product x · W takes.
  transposed(name) {
    const { ne, data } = this.tensor(name);
    const [K, N] = ne;
    const out = new Float32Array(K * N);
    for (let n = 0; n < N; ++n)
      for (let k = 0; k < K; ++k) out[k * N + n] = data[n * K + k];
    return { K, N, data: out };
  }
}
