// Writes the Parakeet TDT model of a ggml model file (the engine's format) as
// ONNX models for ONNX Runtime, computing what the speech engine computes:
//   encoder.onnx  audio [1, samples] -> enc_out [frames, state] and the
//                 joint's encoder projection enc_proj [frames, joint]
//                 (log-mel front end, convolutional subsampling, FastConformer
//                 layers with relative-position attention)
//   predict.onnx  token, LSTM states -> the joint's prediction projection
//   joint.onnx    one frame's enc_proj row and the prediction -> logits
// The product weights are quantised to int8 the way ONNX Runtime's dynamic
// quantiser writes them (see onnx.mjs), or kept in float with --float (the
// reference for checking the graph; its weights go to a side file).
//
//   node export-parakeet.mjs MODEL.bin OUT_DIR [--float]
import fs from 'node:fs';
import path from 'node:path';
import { Graph, FLOAT, INT64, matmulWeight } from './onnx.mjs';
import { ParakeetFile } from './ggml-model.mjs';

const INT64_MAX = 2n ** 63n - 1n;

function layerNorm(g, x, m, name, S) {
  return g.op('LayerNormalization', [x, g.init(`${name}.weight`, [S], m.tensor(`${name}.weight`).data),
    g.init(`${name}.bias`, [S], m.tensor(`${name}.bias`).data)], { axis: -1, epsilon: 1e-5 });
}

const silu = (g, x) => g.op('Mul', [x, g.op('Sigmoid', [x])]);

// x · W for the linear layer `name` of the file ([out][in] there).
function linear(g, m, x, name, quantize) {
  const w = m.transposed(name);
  return matmulWeight(g, x, name, w.data, w.K, w.N, quantize);
}

// Log-mel features as the engine computes them: pre-emphasis, centred zero
// padding, the 400-sample window centred in 512-point frames every 10 ms,
// power spectrum, mel filters, log, and each band normalised by the mean and
// standard deviation of the whole frames of audio. [frames, n_mels]
function melFrontEnd(g, m, audio) {
  const { nFft, nMels } = m.hparams;
  const hop = 160;
  const prev = g.op('Slice', [audio, g.ints([0]), g.ints([-1]), g.ints([1])]);
  const rest = g.op('Slice', [audio, g.ints([1]), g.ints([INT64_MAX]), g.ints([1])]);
  const first = g.op('Slice', [audio, g.ints([0]), g.ints([1]), g.ints([1])]);
  const emphasised = g.op('Concat', [first, g.op('Sub', [rest, g.op('Mul', [prev, g.floats([0.97], [])])])], { axis: 1 });
  const padded = g.op('Pad', [emphasised, g.ints([0, nFft / 2, 0, nFft / 2])]);
  const window = new Float32Array(nFft);
  window.set(m.window, (nFft - m.window.length) >> 1);
  const stft = g.op('STFT', [g.op('Unsqueeze', [padded, g.ints([2])]), g.ints([hop], []),
    g.init('stft_window', [nFft], window), g.ints([nFft], [])], { onesided: 1 });
  const power = g.op('ReduceSumSquare', [stft], { axes: [3], keepdims: 0 });
  const { nBins, data } = m.filters;
  const filtersT = new Float32Array(nBins * nMels);
  for (let j = 0; j < nMels; ++j)
    for (let k = 0; k < nBins; ++k) filtersT[k * nMels + j] = data[j * nBins + k];
  const mel = g.op('MatMul', [power, g.init('mel_filters', [nBins, nMels], filtersT)]);
  const logMel = g.op('Squeeze', [g.op('Log', [g.op('Add', [mel, g.floats([5.960464477539063e-08], [])])]), g.ints([0])]);

  // statistics over the frames of whole hops of audio
  const samples = g.op('Gather', [g.op('Shape', [audio]), g.ints([1])], { axis: 0 });
  const valid = g.op('Div', [samples, g.ints([hop])]);
  const rows = g.op('Slice', [logMel, g.ints([0]), valid, g.ints([0])]);
  const mean = g.op('ReduceMean', [rows], { axes: [0], keepdims: 1 });
  const sq = g.op('ReduceSumSquare', [g.op('Sub', [rows, mean])], { axes: [0], keepdims: 1 });
  const n1 = g.op('Sub', [g.op('Cast', [valid], { to: FLOAT }), g.floats([1], [])]);
  const denom = g.op('Add', [g.op('Sqrt', [g.op('Div', [sq, n1])]), g.floats([1e-5], [])]);
  return g.op('Div', [g.op('Sub', [logMel, mean]), denom]);
}

// Three stride-2 3x3 convolutions (the last two depthwise, each followed by
// a pointwise one) with ReLU, then the projection to the model width.
// [frames / 8, state]
function subsampling(g, m, mel, quantize) {
  const C = m.hparams.subsamplingChannels;
  const pre = 'encoder.pre_encode.';
  const conv = (x, name, dims, attrs) => g.op('Conv', [x, g.init(`${pre}${name}.weight`, dims, m.tensor(`${pre}${name}.weight`).data),
    g.init(`${pre}${name}.bias`, [C], m.tensor(`${pre}${name}.bias`).data)], attrs);
  const strided = { kernel_shape: [3, 3], strides: [2, 2], pads: [1, 1, 1, 1] };
  const depthwise = { ...strided, group: C };
  let x = g.op('Unsqueeze', [mel, g.ints([0, 1])]);
  x = g.op('Relu', [conv(x, 'conv.0', [C, 1, 3, 3], strided)]);
  x = conv(x, 'conv.2', [C, 1, 3, 3], depthwise);
  x = g.op('Relu', [conv(x, 'conv.3', [C, C, 1, 1], { kernel_shape: [1, 1] })]);
  x = conv(x, 'conv.5', [C, 1, 3, 3], depthwise);
  x = g.op('Relu', [conv(x, 'conv.6', [C, C, 1, 1], { kernel_shape: [1, 1] })]);
  // [1, C, time, freq] -> [time, C * freq], frequency fastest
  const freq = m.hparams.nMels / m.hparams.subsampling;
  x = g.op('Reshape', [g.op('Transpose', [x], { perm: [0, 2, 1, 3] }), g.ints([-1, C * freq])]);
  x = linear(g, m, x, `${pre}out.weight`, quantize);
  return g.op('Add', [x, g.init(`${pre}out.bias`, [m.hparams.nAudioState], m.tensor(`${pre}out.bias`).data)]);
}

function feedForward(g, m, x, p, which, quantize) {
  const S = m.hparams.nAudioState;
  let h = layerNorm(g, x, m, `${p}norm_feed_forward${which}`, S);
  h = silu(g, linear(g, m, h, `${p}feed_forward${which}.linear1.weight`, quantize));
  h = linear(g, m, h, `${p}feed_forward${which}.linear2.weight`, quantize);
  return g.op('Add', [x, g.op('Mul', [h, g.floats([0.5], [])])]);
}

// Relative-position multi-head attention: scores (q + u)·k_j + (q + v)·p,
// the position term lined up by the usual pad-reshape-slice shift, scaled,
// softmax, times the values. Q, K and V come from one product, as in the
// engine.
function attention(g, m, x, p, posEmb, time, quantize) {
  const S = m.hparams.nAudioState, H = m.hparams.nAudioHead, D = S / H;
  const h = layerNorm(g, x, m, `${p}norm_self_att`, S);
  const parts = ['linear_q', 'linear_k', 'linear_v'].map((n) => m.transposed(`${p}self_attn.${n}.weight`));
  const qkvW = new Float32Array(S * 3 * S);
  for (let k = 0; k < S; ++k)
    parts.forEach((w, i) => qkvW.set(w.data.subarray(k * S, (k + 1) * S), k * 3 * S + i * S));
  const qkv = matmulWeight(g, h, `${p}self_attn.linear_qkv.weight`, qkvW, S, 3 * S, quantize);
  const [q, k, v] = g.op('Split', [qkv, g.ints([S, S, S])], { axis: 1 }, { nOutputs: 3 });
  const heads = (t) => g.op('Reshape', [t, g.ints([-1, H, D])]);
  const q3 = heads(q);
  const bias = (n) => g.init(`${p}self_attn.${n}`, [H, D], m.tensor(`${p}self_attn.${n}`).data);
  const qu = g.op('Transpose', [g.op('Add', [q3, bias('pos_bias_u')])], { perm: [1, 0, 2] });
  const qv = g.op('Transpose', [g.op('Add', [q3, bias('pos_bias_v')])], { perm: [1, 0, 2] });
  const kt = g.op('Transpose', [heads(k)], { perm: [1, 2, 0] });
  const vh = g.op('Transpose', [heads(v)], { perm: [1, 0, 2] });
  const pos = linear(g, m, posEmb, `${p}self_attn.linear_pos.weight`, quantize);
  const pt = g.op('Transpose', [heads(pos)], { perm: [1, 2, 0] });

  const content = g.op('MatMul', [qu, kt]);           // [H, T, T]
  let position = g.op('MatMul', [qv, pt]);            // [H, T, 2T - 1]
  position = g.op('Pad', [position, g.ints([0, 0, 1, 0, 0, 0])]);
  position = g.op('Reshape', [position, g.op('Concat', [g.ints([H, -1]), time], { axis: 0 })]);
  position = g.op('Slice', [position, g.ints([1]), g.ints([INT64_MAX]), g.ints([1])]);
  position = g.op('Reshape', [position, g.op('Concat', [g.ints([H]), time, g.ints([-1])], { axis: 0 })]);
  position = g.op('Slice', [position, g.ints([0]), time, g.ints([2])]);
  const scores = g.op('Mul', [g.op('Add', [content, position]), g.floats([1 / Math.sqrt(D)], [])]);
  const probs = g.op('Softmax', [scores], { axis: -1 });
  let out = g.op('Transpose', [g.op('MatMul', [probs, vh])], { perm: [1, 0, 2] });
  out = g.op('Reshape', [out, g.ints([-1, S])]);
  out = linear(g, m, out, `${p}self_attn.linear_out.weight`, quantize);
  return g.op('Add', [x, out]);
}

// Pointwise product, gated linear unit, depthwise convolution over time with
// the batch norm folded in (as the engine folds it at load), SiLU, pointwise.
function convolution(g, m, x, p, quantize) {
  const S = m.hparams.nAudioState, K = m.hparams.convKernel;
  let h = layerNorm(g, x, m, `${p}norm_conv`, S);
  h = linear(g, m, h, `${p}conv.pointwise_conv1.weight`, quantize);
  const [signal, gate] = g.op('Split', [h, g.ints([S, S])], { axis: 1 }, { nOutputs: 2 });
  h = g.op('Mul', [signal, g.op('Sigmoid', [gate])]);
  const w = m.tensor(`${p}conv.depthwise_conv.weight`).data;
  const [gamma, beta, mean, variance] = ['weight', 'bias', 'running_mean', 'running_var']
    .map((n) => m.tensor(`${p}conv.batch_norm.${n}`).data);
  const b = new Float32Array(S);
  for (let c = 0; c < S; ++c) {
    const scale = Math.fround(gamma[c] / Math.fround(Math.sqrt(variance[c])));
    for (let k = 0; k < K; ++k) w[c * K + k] = Math.fround(w[c * K + k] * scale);
    b[c] = Math.fround(beta[c] - Math.fround(mean[c] * scale));
  }
  h = g.op('Unsqueeze', [g.op('Transpose', [h], { perm: [1, 0] }), g.ints([0])]);
  h = g.op('Conv', [h, g.init(`${p}conv.depthwise_conv.folded`, [S, 1, K], w), g.init(`${p}conv.depthwise_conv.bias`, [S], b)],
    { kernel_shape: [K], pads: [(K - 1) / 2, (K - 1) / 2], group: S });
  h = g.op('Transpose', [g.op('Squeeze', [h, g.ints([0])])], { perm: [1, 0] });
  h = linear(g, m, silu(g, h), `${p}conv.pointwise_conv2.weight`, quantize);
  return g.op('Add', [x, h]);
}

// The sinusoidal embeddings of relative positions maxT - 1 down to
// -(maxT - 1), as a constant the graph slices for its length (sin and cos
// interleaved, frequencies as the engine computes them).
function positionTable(S, maxT) {
  const rows = 2 * maxT - 1;
  const table = new Float32Array(rows * S);
  const logBase = Math.fround(Math.log(10000));
  for (let r = 0; r < rows; ++r) {
    const pos = maxT - 1 - r;
    for (let k = 0; k < S / 2; ++k) {
      const freq = Math.fround(Math.exp(-Math.fround(Math.fround(2 * k) * logBase / S)));
      const theta = Math.fround(freq * pos);
      table[r * S + 2 * k] = Math.sin(theta);
      table[r * S + 2 * k + 1] = Math.cos(theta);
    }
  }
  return table;
}

function encoderGraph(m, quantize) {
  const { nAudioState: S, nAudioLayer, nAudioCtx, subsampling: factor, predDim } = m.hparams;
  const g = new Graph('parakeet_encoder');
  const audio = g.input('audio', FLOAT, [1, 'samples']);
  let x = subsampling(g, m, melFrontEnd(g, m, audio), quantize);
  const time = g.op('Slice', [g.op('Shape', [x]), g.ints([0]), g.ints([1])]);
  const maxT = Math.ceil(nAudioCtx / factor) + 1;
  const table = g.init('position_table', [2 * maxT - 1, S], positionTable(S, maxT));
  const posEmb = g.op('Slice', [table, g.op('Sub', [g.ints([maxT]), time]), g.op('Add', [g.ints([maxT - 1]), time]), g.ints([0])]);
  for (let l = 0; l < nAudioLayer; ++l) {
    const p = `encoder.layers.${l}.`;
    x = feedForward(g, m, x, p, 1, quantize);
    x = attention(g, m, x, p, posEmb, time, quantize);
    x = convolution(g, m, x, p, quantize);
    x = feedForward(g, m, x, p, 2, quantize);
    x = layerNorm(g, x, m, `${p}norm_out`, S);
  }
  g.op('Identity', [x], {}, { outputs: ['enc_out'] });
  const proj = linear(g, m, x, 'joint.enc.weight', quantize);
  g.op('Add', [proj, g.init('joint.enc.bias', [predDim], m.tensor('joint.enc.bias').data)], {}, { outputs: ['enc_proj'] });
  g.output('enc_out', FLOAT, ['frames', S]);
  g.output('enc_proj', FLOAT, ['frames', predDim]);
  return g;
}

// One step of the prediction network: the token's embedding through the
// LSTM layers (gates packed [i, f, o, c], biases folded into one), then the
// joint's prediction projection. States [layers, hidden].
function predictGraph(m, quantize) {
  const { predDim: Hd, predLayers: L } = m.hparams;
  const g = new Graph('parakeet_predict');
  const token = g.input('token', INT64, [1]);
  const hIn = g.input('h', FLOAT, [L, Hd]);
  const cIn = g.input('c', FLOAT, [L, Hd]);
  const embed = m.tensor('decoder.prediction.embed.weight');
  let x = g.op('Gather', [g.init('embed', [embed.ne[1], Hd], embed.data), token], { axis: 0 });
  const hs = [], cs = [];
  for (let l = 0; l < L; ++l) {
    const lp = `decoder.prediction.dec_rnn.lstm.`;
    const h = g.op('Gather', [hIn, g.ints([l])], { axis: 0 });
    const c = g.op('Gather', [cIn, g.ints([l])], { axis: 0 });
    const hidden = g.op('Add', [linear(g, m, h, `${lp}weight_hh_l${l}`, quantize),
      g.init(`${lp}bias_h_l${l}`, [4 * Hd], m.tensor(`${lp}bias_h_l${l}`).data)]);
    const gates = g.op('Add', [linear(g, m, x, `${lp}weight_ih_l${l}`, quantize), hidden]);
    const [i, f, o, cell] = g.op('Split', [gates, g.ints([Hd, Hd, Hd, Hd])], { axis: 1 }, { nOutputs: 4 });
    const sig = (t) => g.op('Sigmoid', [t]);
    const cNew = g.op('Add', [g.op('Mul', [sig(f), c]), g.op('Mul', [sig(i), g.op('Tanh', [cell])])]);
    x = g.op('Mul', [sig(o), g.op('Tanh', [cNew])]);
    hs.push(x);
    cs.push(cNew);
  }
  g.op('Concat', hs, { axis: 0 }, { outputs: ['h_out'] });
  g.op('Concat', cs, { axis: 0 }, { outputs: ['c_out'] });
  const pred = linear(g, m, x, 'joint.pred.weight', quantize);
  g.op('Add', [pred, g.init('joint.pred.bias', [Hd], m.tensor('joint.pred.bias').data)], {}, { outputs: ['pred'] });
  g.output('pred', FLOAT, [1, Hd]);
  g.output('h_out', FLOAT, [L, Hd]);
  g.output('c_out', FLOAT, [L, Hd]);
  return g;
}

// The joint: ReLU of the two projections' sum, then the output layer
// (tokens, blank, durations).
function jointGraph(m, quantize) {
  const { predDim: Hd } = m.hparams;
  const g = new Graph('parakeet_joint');
  const enc = g.input('enc', FLOAT, [1, Hd]);
  const pred = g.input('pred', FLOAT, [1, Hd]);
  const hidden = g.op('Relu', [g.op('Add', [enc, pred])]);
  const w = m.transposed('joint.joint_net.2.weight');
  const logits = matmulWeight(g, hidden, 'joint.joint_net.2.weight', w.data, w.K, w.N, quantize);
  g.op('Add', [logits, g.init('joint.joint_net.2.bias', [w.N], m.tensor('joint.joint_net.2.bias').data)], {}, { outputs: ['logits'] });
  g.output('logits', FLOAT, [1, w.N]);
  return g;
}

function main() {
  const args = process.argv.slice(2);
  const float = args.includes('--float');
  const [modelFile, outDir] = args.filter((a) => !a.startsWith('--'));
  if (!modelFile || !outDir) {
    console.error('usage: node export-parakeet.mjs MODEL.bin OUT_DIR [--float]');
    process.exit(2);
  }
  const m = new ParakeetFile(modelFile);
  fs.mkdirSync(outDir, { recursive: true });
  const quantize = !float;
  const save = (g, name) => {
    const file = path.join(outDir, name);
    g.save(file, { externalData: float ? `${name}.data` : null });
    console.error(`wrote ${file}`);
  };
  save(encoderGraph(m, quantize), 'encoder.onnx');
  save(predictGraph(m, quantize), 'predict.onnx');
  save(jointGraph(m, quantize), 'joint.onnx');
  fs.writeFileSync(path.join(outDir, 'model.json'), JSON.stringify({
    source: path.resolve(modelFile), quantized: quantize, hparams: m.hparams, durations: m.durations,
    blank: m.hparams.nVocab,
  }, null, 2));
}

main();
