// Parent mode's rules and its store: the PIN kept only as a salted PBKDF2
// hash, a stored value that cannot be read counting as no PIN, the recovery
// code, and the wait after wrong PINs on node's mock clock, kept across a
// reload of the record.
import { describe, it, beforeEach, afterEach, mock } from 'node:test';
import assert from 'node:assert/strict';
import {
  PIN_FORMAT, PIN_MISMATCH, PIN_ITERATIONS, newParentRecord, newPinProblem, newRecoveryCode, normalizeRecoveryCode,
  parentRecordOf, recoveryCodeText, secretMatches, withNewPin,
} from '../../ui/src/rules/parent-pin.js';
import { afterRightPin, afterWrongPin, waitAfter, waitLeft, waitText } from '../../ui/src/rules/parent-lockout.js';
import { useStorage } from '../../ui/src/store/store.js';
import {
  PARENT_KEY, isParentLocked, loadParentMode, lockParentMode, parentMode, setParentPin, unlockWithPin,
  unlockWithRecoveryCode,
} from '../../ui/src/store/parent-mode.js';

const HEX32 = 'a'.repeat(32);
const HEX64 = 'b'.repeat(64);
const VALID = { v: 1, iterations: 100_000, pin: { salt: HEX32, hash: HEX64 }, recovery: { salt: HEX32, hash: HEX64 }, wrong: 2, waitUntil: 0 };

describe('the PIN as it is kept', () => {
  it('is a salted PBKDF2-SHA-256 hash of at least 100,000 iterations: the right PIN matches, others do not', async () => {
    const record = await newParentRecord('2580', 'ABCDEFGHJKMN');
    assert.ok(record.iterations >= 100_000);
    assert.equal(record.iterations, PIN_ITERATIONS);
    // Only 16-byte salts and 32-byte hashes in hex are kept, and a hex text
    // may hold "2580" by chance; the rest of the record holds neither the PIN
    // nor the code.
    for (const secret of [record.pin, record.recovery]) {
      assert.match(secret.salt, /^[0-9a-f]{32}$/);
      assert.match(secret.hash, /^[0-9a-f]{64}$/);
    }
    assert.doesNotMatch(JSON.stringify({ ...record, pin: null, recovery: null }), /2580|ABCDEFGHJKMN/);
    const cases = [['2580', true], ['2581', false], ['02580', false], ['', false]];
    for (const [typed, expected] of cases) {
      assert.equal(await secretMatches(record.pin, typed, record.iterations), expected, typed || '(empty)');
    }
    // A second record of the same PIN has its own salt, so its own hash.
    const again = await newParentRecord('2580', 'ABCDEFGHJKMN', { iterations: 100_000 });
    assert.notEqual(again.pin.salt, record.pin.salt);
    assert.notEqual(again.pin.hash, record.pin.hash);
  });

  it('a new PIN keeps the recovery code and clears the count of wrong PINs', async () => {
    const record = { ...(await newParentRecord('2580', 'ABCDEFGHJKMN', { iterations: 100_000 })), wrong: 6, waitUntil: 99 };
    const changed = await withNewPin(record, '1397');
    assert.deepEqual(changed.recovery, record.recovery);
    assert.deepEqual([changed.wrong, changed.waitUntil], [0, 0]);
    assert.equal(await secretMatches(changed.pin, '1397', changed.iterations), true);
    assert.equal(await secretMatches(changed.pin, '2580', changed.iterations), false);
  });

  it('a new PIN has 4 to 8 digits, typed the same twice', () => {
    const cases = [
      ['1234', '1234', null], ['12345678', '12345678', null],
      ['123', '123', PIN_FORMAT], ['123456789', '123456789', PIN_FORMAT], ['12a4', '12a4', PIN_FORMAT],
      ['１２３４', '１２３４', PIN_FORMAT], [' 1234', ' 1234', PIN_FORMAT], ['1234', '1243', PIN_MISMATCH],
    ];
    for (const [pin, again, problem] of cases) assert.equal(newPinProblem(pin, again), problem, `${pin} / ${again}`);
  });

  it('a stored value that cannot be a record counts as no PIN; damaged counts of wrong PINs read as none', () => {
    const cases = [
      ['nothing', undefined], ['null', null], ['text', 'pin'], ['a list', [VALID]], ['another version', { ...VALID, v: 2 }],
      ['too few iterations', { ...VALID, iterations: 99_999 }], ['iterations that would freeze the page', { ...VALID, iterations: 1e9 }],
      ['iterations as text', { ...VALID, iterations: '100000' }], ['a short salt', { ...VALID, pin: { salt: 'ab', hash: HEX64 } }],
      ['a hash that is not hex', { ...VALID, pin: { salt: HEX32, hash: 'z'.repeat(64) } }],
      ['no recovery code', { ...VALID, recovery: undefined }],
    ];
    for (const [name, value] of cases) assert.equal(parentRecordOf(value), null, name);
    assert.deepEqual(parentRecordOf(VALID), VALID);
    assert.deepEqual(parentRecordOf({ ...VALID, wrong: -3, waitUntil: 'soon', extra: 1 }), { ...VALID, wrong: 0, waitUntil: 0 });
  });
});

describe('the recovery code', () => {
  it('is twelve characters without look-alikes (0 O 1 I L), shown in groups of four', () => {
    for (let i = 0; i < 50; i++) assert.match(newRecoveryCode(), /^[A-HJKMNP-Z2-9]{12}$/);
    assert.equal(recoveryCodeText('ABCDEFGHJKMN'), 'ABCD-EFGH-JKMN');
  });

  it('takes every character equally: bytes past the last whole round of the alphabet are skipped', () => {
    const bytes = [[248, 255, 0, 30, 31, 62, 1, 2, 3, 4, 5, 6], [7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18]];
    assert.equal(newRecoveryCode(() => Uint8Array.from(bytes.shift())), 'A9AABCDEFGHJ');
  });

  it('unlocks as typed from paper: small letters, blanks and dashes', async () => {
    const record = await newParentRecord('2580', 'ABCDEFGHJKMN', { iterations: 100_000 });
    assert.equal(normalizeRecoveryCode(' abcd-efgh jkmn '), 'ABCDEFGHJKMN');
    assert.equal(await secretMatches(record.recovery, normalizeRecoveryCode('abcd-efgh jkmn'), record.iterations), true);
    assert.equal(await secretMatches(record.recovery, normalizeRecoveryCode('ABCD-EFGH-JKMP'), record.iterations), false);
  });
});

describe('the wait after wrong PINs', () => {
  it('five wrong in a row wait 30 s, each further one twice as long, at most a day; a right PIN ends it', () => {
    const waits = [];
    let lockout = { wrong: 0, waitUntil: 0 };
    for (let i = 1; i <= 9; i++) {
      lockout = afterWrongPin(lockout, 1_000_000);
      waits.push(waitLeft(lockout, 1_000_000) / 1000);
    }
    assert.deepEqual(waits, [0, 0, 0, 0, 30, 60, 120, 240, 480]);
    assert.equal(waitAfter(40), 24 * 60 * 60_000);
    assert.deepEqual(afterRightPin(), { wrong: 0, waitUntil: 0 });
  });

  it('is told in seconds, then minutes, then hours, rounded up', () => {
    const cases = [[30_000, '30 秒'], [1, '1 秒'], [60_000, '60 秒'], [60_001, '2 分钟'], [3_600_000, '60 分钟'], [3_600_001, '2 小时']];
    for (const [ms, span] of cases) assert.equal(waitText(ms), `PIN 错误次数过多，请 ${span}后再试`);
  });
});

describe('the stored parent mode on a mock clock', () => {
  let storage;
  beforeEach(() => {
    mock.timers.enable({ apis: ['Date'], now: new Date('2026-08-05T10:00:00Z') });
    const map = new Map();
    storage = { map, getItem: (k) => map.get(k) ?? null, setItem: (k, v) => map.set(k, v), removeItem: (k) => map.delete(k) };
    useStorage(storage);
    loadParentMode();
  });
  afterEach(() => mock.timers.reset());

  /** A reload: the record read again from storage, the unlock forgotten. */
  const reload = () => loadParentMode();

  it('locks at a reload, counts wrong PINs across reloads and refuses even the right PIN while waiting', async () => {
    assert.equal(await setParentPin('2580'), 'saved');
    assert.equal(isParentLocked(), false, 'the parent who set it stays in');
    reload();
    assert.equal(isParentLocked(), true);

    for (let i = 1; i <= 4; i++) assert.equal((await unlockWithPin('1111')).outcome, 'wrong');
    reload();
    assert.deepEqual(await unlockWithPin('1111'), { outcome: 'wrong', waitMs: 30_000 });
    reload();
    mock.timers.tick(29_999);
    assert.deepEqual(await unlockWithPin('2580'), { outcome: 'wait', waitMs: 1 });
    mock.timers.tick(1);
    assert.deepEqual(await unlockWithPin('1111'), { outcome: 'wrong', waitMs: 60_000 });
    mock.timers.tick(60_000);
    assert.deepEqual(await unlockWithPin('2580'), { outcome: 'ok', waitMs: 0 });
    assert.equal(isParentLocked(), false);
    assert.deepEqual(JSON.parse(storage.map.get(PARENT_KEY)).wrong, 0);

    lockParentMode();
    assert.equal(isParentLocked(), true);
    assert.equal((await unlockWithPin('1111')).outcome, 'wrong', 'the count starts again from nothing');
  });

  it('the recovery code unlocks during a wait, ends it, and lets a new PIN be set without the old one', async () => {
    await setParentPin('2580');
    const code = parentMode().recoveryCode;
    assert.match(code, /^[A-HJKMNP-Z2-9]{12}$/);
    assert.equal(storage.map.get(PARENT_KEY).includes(code), false);
    reload();
    assert.equal(parentMode().recoveryCode, null, 'shown once: gone after a reload');
    for (let i = 1; i <= 5; i++) await unlockWithPin('1111');
    assert.equal(await setParentPin('1397'), 'refused');
    assert.equal(await unlockWithRecoveryCode('ABCD-EFGH-JKMN'), false);
    assert.equal(await unlockWithRecoveryCode(recoveryCodeText(code).toLowerCase()), true);
    assert.deepEqual(parentMode(), { pinSet: true, damaged: false, locked: false, recovered: true, recoveryCode: null });
    assert.equal(await setParentPin('1397'), 'saved');
    assert.notEqual(parentMode().recoveryCode, code, 'a new recovery code comes with the new PIN');
    reload();
    assert.equal((await unlockWithPin('2580')).outcome, 'wrong');
    assert.equal((await unlockWithPin('1397')).outcome, 'ok');
  });

  it('a damaged stored value counts as no PIN, says so, and leaves nothing locked', () => {
    for (const text of ['{"v":1,', '{}', '']) {
      storage.setItem(PARENT_KEY, text);
      reload();
      assert.deepEqual(parentMode(), { pinSet: false, damaged: true, locked: false, recovered: false, recoveryCode: null }, text);
    }
  });
});
