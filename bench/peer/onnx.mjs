// A small ONNX model writer: the protobuf messages of onnx.proto that a graph
// of tensors, nodes and initializers needs, encoded by hand. Messages are
// lists of buffers, so the weights are written to the file without copies;
// initializers can go to a side file (external data) for models over
// protobuf's 2 GB.
import fs from 'node:fs';
import path from 'node:path';

export const FLOAT = 1, UINT8 = 2, INT8 = 3, INT32 = 6, INT64 = 7;

// --- protobuf encoding: a message is { parts: Buffer[], length } ---

function varint(value) {
  let v = BigInt.asUintN(64, BigInt(value));
  const bytes = [];
  do {
    let b = Number(v & 0x7fn);
    v >>= 7n;
    if (v) b |= 0x80;
    bytes.push(b);
  } while (v);
  return Buffer.from(bytes);
}

class Message {
  constructor() {
    this.parts = [];
    this.length = 0;
  }
  push(buf) {
    this.parts.push(buf);
    this.length += buf.length;
    return this;
  }
  tag(field, wire) { return this.push(varint((field << 3) | wire)); }
  int(field, value) { return this.tag(field, 0).push(varint(value)); }
  float(field, value) {
    const b = Buffer.alloc(4);
    b.writeFloatLE(value);
    return this.tag(field, 5).push(b);
  }
  bytes(field, buf) { return this.tag(field, 2).push(varint(buf.length)).push(buf); }
  string(field, s) { return this.bytes(field, Buffer.from(s, 'utf8')); }
  message(field, m) {
    this.tag(field, 2).push(varint(m.length));
    for (const p of m.parts) this.push(p);
    return this;
  }
  packedInts(field, values) {
    return this.bytes(field, Buffer.concat(values.map(varint)));
  }
  packedFloats(field, values) {
    const b = Buffer.alloc(4 * values.length);
    values.forEach((v, i) => b.writeFloatLE(v, 4 * i));
    return this.bytes(field, b);
  }
}

// --- the graph ---

const bytesOf = (data) => Buffer.from(data.buffer, data.byteOffset, data.byteLength);

function typedType(data) {
  if (data instanceof Float32Array) return FLOAT;
  if (data instanceof Uint8Array && !(data instanceof Buffer)) return UINT8;
  if (data instanceof Int8Array) return INT8;
  if (data instanceof Int32Array) return INT32;
  if (data instanceof BigInt64Array) return INT64;
  throw new Error('unsupported tensor data');
}

function attribute(name, value) {
  const m = new Message().string(1, name);
  if (typeof value === 'number' && Number.isInteger(value)) return m.int(3, value).int(20, 2);
  if (typeof value === 'number') return m.float(2, value).int(20, 1);
  if (typeof value === 'string') return m.bytes(4, Buffer.from(value)).int(20, 3);
  if (Array.isArray(value) && value.every(Number.isInteger)) return m.packedInts(8, value).int(20, 7);
  if (Array.isArray(value)) return m.packedFloats(7, value).int(20, 6);
  throw new Error(`unsupported attribute ${name}`);
}

function valueInfo(name, elemType, shape) {
  const dims = new Message();
  for (const d of shape) {
    const dim = typeof d === 'string' ? new Message().string(2, d) : new Message().int(1, d);
    dims.message(1, dim);
  }
  const tensor = new Message().int(1, elemType).message(2, dims);
  return new Message().string(1, name).message(2, new Message().message(1, tensor));
}

export class Graph {
  constructor(name) {
    this.name = name;
    this.nodes = [];
    this.initializers = []; // { name, dims, type, data }
    this.inputs = [];
    this.outputs = [];
    this.counter = 0;
    this.constants = new Map();
  }

  fresh(base) { return `${base}_${this.counter++}`; }

  input(name, elemType, shape) {
    this.inputs.push(valueInfo(name, elemType, shape));
    return name;
  }

  output(name, elemType, shape) {
    this.outputs.push(valueInfo(name, elemType, shape));
    return name;
  }

  // A weight or constant; `data` a typed array of dims' size.
  init(name, dims, data) {
    const count = dims.reduce((a, b) => a * b, 1);
    if (data.length !== count) throw new Error(`${name}: ${data.length} values for dims ${dims}`);
    this.initializers.push({ name, dims, type: typedType(data), data });
    return name;
  }

  // Small constants, shared by value.
  ints(values, dims = [values.length]) {
    const key = `i64:${dims}:${values}`;
    if (!this.constants.has(key)) {
      this.constants.set(key, this.init(this.fresh('const'), dims, BigInt64Array.from(values.map(BigInt))));
    }
    return this.constants.get(key);
  }
  floats(values, dims = [values.length]) {
    const key = `f32:${dims}:${values}`;
    if (!this.constants.has(key)) {
      this.constants.set(key, this.init(this.fresh('const'), dims, Float32Array.from(values)));
    }
    return this.constants.get(key);
  }

  // One node; returns its output name (or names, when nOutputs > 1).
  op(opType, inputs, attrs = {}, { outputs = null, nOutputs = 1, domain = '' } = {}) {
    const outs = outputs ?? Array.from({ length: nOutputs }, () => this.fresh(opType));
    this.nodes.push({ opType, inputs, outputs: outs, attrs, domain });
    return outs.length === 1 && !outputs ? outs[0] : outs;
  }

  // Writes the model. With `externalData`, initializers of 1 KiB or more go
  // to that file beside the model (page-aligned).
  save(file, { externalData = null, opset = 17, producer = 'vocelle-bench-peer' } = {}) {
    const graph = new Message();
    for (const n of this.nodes) {
      const node = new Message();
      for (const i of n.inputs) node.string(1, i);
      for (const o of n.outputs) node.string(2, o);
      node.string(3, n.outputs[0]).string(4, n.opType);
      for (const [k, v] of Object.entries(n.attrs)) node.message(5, attribute(k, v));
      if (n.domain) node.string(7, n.domain);
      graph.message(1, node);
    }
    graph.string(2, this.name);

    let side = null;
    let sideOffset = 0;
    if (externalData) side = fs.openSync(path.join(path.dirname(file), externalData), 'w');
    for (const t of this.initializers) {
      const tensor = new Message().packedInts(1, t.dims).int(2, t.type).string(8, t.name);
      const raw = bytesOf(t.data);
      if (side !== null && raw.length >= 1024) {
        sideOffset = Math.ceil(sideOffset / 4096) * 4096;
        fs.writeSync(side, raw, 0, raw.length, sideOffset);
        for (const [k, v] of [['location', externalData], ['offset', String(sideOffset)], ['length', String(raw.length)]]) {
          tensor.message(13, new Message().string(1, k).string(2, v));
        }
        tensor.int(14, 1);
        sideOffset += raw.length;
      } else {
        tensor.bytes(9, raw);
      }
      graph.message(5, tensor);
    }
    if (side !== null) fs.closeSync(side);
    for (const i of this.inputs) graph.message(11, i);
    for (const o of this.outputs) graph.message(12, o);

    const model = new Message().int(1, 8).string(2, producer)
      .message(8, new Message().string(1, '').int(2, opset))
      .message(7, graph);
    if (model.length >= 2 ** 31) throw new Error(`${file}: over 2 GB, write it with external data`);
    const fd = fs.openSync(file, 'w');
    for (const p of model.parts) fs.writeSync(fd, p);
    fs.closeSync(fd);
  }
}

// --- ONNX Runtime's dynamic int8 quantisation of a product with a constant
// weight, as its quantiser writes it (QOperator form): the activations
// quantised per call to uint8 (DynamicQuantizeLinear), the weight once to
// int8, symmetric, one scale for the tensor, then MatMulInteger, a cast and
// the two scales. ORT's optimiser fuses this into MatMulIntegerToFloat and
// DynamicQuantizeMatMul at load.

// Rounds half to even, as numpy does.
function roundEven(x) {
  const r = Math.round(x);
  return Math.abs(x % 1) === 0.5 && r % 2 !== 0 ? r - 1 : r;
}

export function quantizeSymmetric(w) {
  let absMax = 0;
  for (const v of w) absMax = Math.max(absMax, Math.abs(v));
  const scale = absMax > 0 ? absMax / 127 : 1;
  const q = new Int8Array(w.length);
  for (let i = 0; i < w.length; ++i) q[i] = Math.max(-127, Math.min(127, roundEven(w[i] / scale)));
  return { q, scale };
}

// x [.., K] times the weight [K, N] (row-major Float32Array): int8 as the
// quantiser writes it, or plain MatMul when `quantize` is false.
export function matmulWeight(g, x, name, w, K, N, quantize) {
  if (!quantize) return g.op('MatMul', [x, g.init(name, [K, N], w)]);
  const { q, scale } = quantizeSymmetric(w);
  const wq = g.init(`${name}_quantized`, [K, N], q);
  const ws = g.init(`${name}_scale`, [], Float32Array.of(scale));
  const wz = g.init(`${name}_zero_point`, [], Int8Array.of(0));
  const [xq, xs, xz] = g.op('DynamicQuantizeLinear', [x], {}, { nOutputs: 3 });
  const y = g.op('MatMulInteger', [xq, wq, xz, wz]);
  const yf = g.op('Cast', [y], { to: FLOAT });
  const scales = g.op('Mul', [xs, ws]);
  return g.op('Mul', [yf, scales]);
}

// --- reading back: the operators of a model file's graph, counted (to see
// what ONNX Runtime's optimiser made of a graph it saved) ---

function* fields(buf, start = 0, end = buf.length) {
  let pos = start;
  const readVarint = () => {
    let v = 0n, shift = 0n, b;
    do {
      b = buf[pos++];
      v |= BigInt(b & 0x7f) << shift;
      shift += 7n;
    } while (b & 0x80);
    return v;
  };
  while (pos < end) {
    const key = Number(readVarint());
    const wire = key & 7;
    if (wire === 0) {
      yield [key >> 3, readVarint()];
    } else if (wire === 2) {
      const n = Number(readVarint());
      yield [key >> 3, buf.subarray(pos, pos + n)];
      pos += n;
    } else if (wire === 5) {
      pos += 4;
    } else if (wire === 1) {
      pos += 8;
    } else {
      throw new Error(`unexpected protobuf wire type ${wire}`);
    }
  }
}

export function operatorCounts(file) {
  const counts = {};
  const model = fs.readFileSync(file);
  for (const [f, graph] of fields(model)) {
    if (f !== 7) continue;
    for (const [g, node] of fields(graph)) {
      if (g !== 1) continue;
      let op = '', domain = '';
      for (const [n, v] of fields(node)) {
        if (n === 4) op = v.toString();
        if (n === 7) domain = v.toString();
      }
      const name = domain ? `${domain}.${op}` : op;
      counts[name] = (counts[name] ?? 0) + 1;
    }
  }
  return counts;
}
