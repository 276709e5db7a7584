// Runs the ONNX models of export-parakeet.mjs with ONNX Runtime: the encoder
// on all the audio, then the engine's greedy TDT decoding (joint per step,
// the prediction network after each token).
//
//   node run-parakeet.mjs MODEL_DIR AUDIO.f32 --threads N [--min-time S] [--runs R]
//       prints one JSON line: x real time, encoder and decoding times, the
//       compute spent per audio second, the tokens (over at least R timed
//       runs, 3 by default, and S seconds, after one untimed run)
//   node run-parakeet.mjs MODEL_DIR AUDIO.f32 --threads N --check REF_DIR [--tolerance T]
//       compares the encoder output and tokens with the engine's (written by
//       peer_reference into REF_DIR); fails when the encoder output's relative
//       error exceeds T
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(path.join(process.env.PEER_NODE_MODULES ?? process.cwd(), 'x.js'));
const ort = require('onnxruntime-node');

function option(args, name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
}

function readFloats(file) {
  const b = fs.readFileSync(file);
  return new Float32Array(b.buffer, b.byteOffset, b.length / 4);
}

async function session(file, threads) {
  return ort.InferenceSession.create(file, {
    intraOpNumThreads: threads,
    interOpNumThreads: 1,
    executionMode: 'sequential',
    graphOptimizationLevel: 'all',
    // diagnostics: the graph as ORT's optimiser left it, and ORT's own
    // per-node timings
    ...(process.env.PEER_OPTIMIZED_DIR
      ? { optimizedModelFilePath: path.join(process.env.PEER_OPTIMIZED_DIR, path.basename(file)) } : {}),
    ...(process.env.PEER_PROFILE_PREFIX && threads > 1
      ? { enableProfiling: true, profileFilePrefix: process.env.PEER_PROFILE_PREFIX } : {}),
  });
}

class Transcriber {
  static async create(dir, threads) {
    const t = new Transcriber();
    t.info = JSON.parse(fs.readFileSync(path.join(dir, 'model.json'), 'utf8'));
    // the decoding steps are a few small products each: one thread, as the
    // engine takes for them
    t.encoder = await session(path.join(dir, 'encoder.onnx'), threads);
    t.predict = await session(path.join(dir, 'predict.onnx'), 1);
    t.joint = await session(path.join(dir, 'joint.onnx'), 1);
    return t;
  }

  async transcribe(audio) {
    const { predLayers: L, predDim: Hd, nDurations, maxTokensPerFrame } = this.info.hparams;
    const blank = this.info.blank;
    const durations = this.info.durations;
    const t0 = performance.now();
    const enc = await this.encoder.run({ audio: new ort.Tensor('float32', audio, [1, audio.length]) });
    const t1 = performance.now();
    const encProj = enc.enc_proj.data;
    const nFrames = enc.enc_proj.dims[0];

    let h = new ort.Tensor('float32', new Float32Array(L * Hd), [L, Hd]);
    let c = new ort.Tensor('float32', new Float32Array(L * Hd), [L, Hd]);
    let pred;
    const step = async (token) => {
      const out = await this.predict.run({ token: new ort.Tensor('int64', BigInt64Array.of(BigInt(token)), [1]), h, c });
      h = out.h_out;
      c = out.c_out;
      pred = out.pred;
    };
    const tokens = [];
    let steps = 0;
    await step(blank);
    let t = 0;
    let emitted = 0;
    while (t < nFrames) {
      const row = new ort.Tensor('float32', encProj.subarray(t * Hd, (t + 1) * Hd), [1, Hd]);
      const logits = (await this.joint.run({ enc: row, pred })).logits.data;
      ++steps;
      let best = 0;
      for (let i = 1; i <= blank; ++i) if (logits[i] > logits[best]) best = i;
      let bestDuration = 0;
      for (let i = 1; i < nDurations; ++i) if (logits[blank + 1 + i] > logits[blank + 1 + bestDuration]) bestDuration = i;
      let duration = durations[bestDuration];
      if (best === blank) {
        t += Math.max(duration, 1);
        emitted = 0;
        continue;
      }
      tokens.push(best);
      await step(best);
      if (duration > 0) {
        t += duration;
        emitted = 0;
      } else if (++emitted >= maxTokensPerFrame) {
        t += 1;
        emitted = 0;
      }
    }
    const t2 = performance.now();
    return { encOut: enc.enc_out, tokens, steps, encodeMs: t1 - t0, decodeMs: t2 - t1, totalMs: t2 - t0 };
  }
}

function compare(a, b) {
  let diff = 0, norm = 0, maxAbs = 0;
  for (let i = 0; i < a.length; ++i) {
    const d = a[i] - b[i];
    diff += d * d;
    norm += b[i] * b[i];
    maxAbs = Math.max(maxAbs, Math.abs(d));
  }
  return { relative: Math.sqrt(diff / norm), maxAbs };
}

// The encoder's time per operator type from ORT's profile, per run, on
// stderr.
function profileSummary(sess, nRuns) {
  sess.endProfiling();
  const prefix = process.env.PEER_PROFILE_PREFIX;
  const dir = path.dirname(path.resolve(prefix));
  const file = fs.readdirSync(dir).filter((f) => f.startsWith(path.basename(prefix)) && f.endsWith('.json'))
    .map((f) => path.join(dir, f)).sort((a, b) => fs.statSync(b).mtimeMs - fs.statSync(a).mtimeMs)[0];
  const byOp = {};
  let total = 0;
  for (const e of JSON.parse(fs.readFileSync(file, 'utf8'))) {
    if (e.cat !== 'Node' || !e.name.endsWith('_kernel_time')) continue;
    byOp[e.args.op_name] = (byOp[e.args.op_name] ?? 0) + e.dur / 1000 / nRuns;
    total += e.dur / 1000 / nRuns;
  }
  console.error(`ORT encoder, ms per run by operator (${file}):`);
  for (const [op, ms] of Object.entries(byOp).sort((a, b) => b[1] - a[1])) {
    console.error(`  ${op.padEnd(28)} ${ms.toFixed(2).padStart(8)}  ${(100 * ms / total).toFixed(1)} %`);
  }
}

async function main() {
  const args = process.argv.slice(2);
  const [dir, audioFile] = args.filter((a, i) => !a.startsWith('--') && !(i > 0 && args[i - 1].startsWith('--')));
  const threads = Number(option(args, '--threads', 8));
  const checkDir = option(args, '--check', null);
  const audio = readFloats(audioFile);
  const audioSeconds = audio.length / 16000;
  const tr = await Transcriber.create(dir, threads);

  if (checkDir) {
    const r = await tr.transcribe(audio);
    const ref = readFloats(path.join(checkDir, 'enc_out.f32'));
    const refTokens = fs.readFileSync(path.join(checkDir, 'tokens.txt'), 'utf8').trim().split(/\s+/).filter(Boolean).map(Number);
    if (ref.length !== r.encOut.data.length) {
      console.error(`encoder output sizes differ: engine ${ref.length}, ONNX ${r.encOut.data.length} (${r.encOut.dims})`);
      process.exit(1);
    }
    const { relative, maxAbs } = compare(r.encOut.data, ref);
    let same = 0;
    while (same < Math.min(r.tokens.length, refTokens.length) && r.tokens[same] === refTokens[same]) ++same;
    const tolerance = Number(option(args, '--tolerance', 0.05));
    console.log(JSON.stringify({
      models: dir, encoder_relative_error: Number(relative.toPrecision(3)), encoder_max_abs_error: Number(maxAbs.toPrecision(3)),
      tokens_onnx: r.tokens.length, tokens_engine: refTokens.length, tokens_same_prefix: same, joint_steps: r.steps,
    }));
    if (!(relative <= tolerance)) {
      console.error(`encoder output differs from the engine's by ${relative} (relative), above ${tolerance}`);
      process.exit(1);
    }
    return;
  }

  const minTime = Number(option(args, '--min-time', 2));
  const minRuns = Math.max(1, Number(option(args, '--runs', 3)));
  await tr.transcribe(audio); // first run: allocations, pages
  const runs = [];
  const cpu0 = process.cpuUsage();
  const start = performance.now();
  while (runs.length < minRuns || performance.now() - start < minTime * 1000) runs.push(await tr.transcribe(audio));
  const wall = (performance.now() - start) / 1000;
  const cpu = process.cpuUsage(cpu0);
  const mean = (k) => runs.reduce((s, r) => s + r[k], 0) / runs.length;
  if (process.env.PEER_PROFILE_PREFIX) profileSummary(tr.encoder, runs.length + 1);
  console.log(JSON.stringify({
    threads, iterations: runs.length, audio_s: audioSeconds,
    x_realtime: Number((audioSeconds * runs.length / wall).toFixed(2)),
    encode_ms: Number(mean('encodeMs').toFixed(2)), decode_ms: Number(mean('decodeMs').toFixed(2)),
    cpu_ms_per_audio_s: Number(((cpu.user + cpu.system) / 1000 / (audioSeconds * runs.length)).toFixed(1)),
    tokens: runs[0].tokens.length, joint_steps: runs[0].steps,
  }));
}

main().catch((e) => {
  console.error(e.message ?? e);
  process.exit(1);
});
