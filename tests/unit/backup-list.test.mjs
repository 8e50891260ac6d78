// The host's list of backups read defensively (it names files in a folder
// anyone can write to), and the texts of a backup's time, contents and the
// reasons one was not written.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import {
  backupEntriesOf, backupProblemText, backupTimeText, intervalText, newestReadable,
} from '../../ui/src/rules/backup-list.js';

const COUNTS = { tasks: 2, checkInDays: 3, readingEntries: 1, milestones: 0 };

describe('the host\'s list of backups', () => {
  const cases = [
    { name: 'not a list', answer: { name: 'x' }, expected: [] },
    {
      name: 'a readable backup keeps its four counts and nothing else',
      answer: [{ name: 'a.json', at: '2026-08-05T10:10:10', readable: true, counts: { ...COUNTS, extra: 9 }, more: 1 }],
      expected: [{ name: 'a.json', at: '2026-08-05T10:10:10', readable: true, counts: COUNTS }],
    },
    {
      name: 'entries without a name are left out',
      answer: [null, 'b.json', { name: '' }, { name: 7, readable: true, counts: COUNTS }],
      expected: [],
    },
    {
      name: 'counts that are not four whole numbers make a backup unreadable',
      answer: [
        { name: 'a.json', at: 'x', readable: true, counts: { ...COUNTS, tasks: '2' } },
        { name: 'b.json', readable: true, counts: { ...COUNTS, milestones: -1 } },
        { name: 'c.json', readable: true, counts: { tasks: 1 } },
        { name: 'd.json', readable: 'yes', counts: COUNTS },
        { name: 'e.json', readable: false, counts: COUNTS },
      ],
      expected: ['a.json', 'b.json', 'c.json', 'd.json', 'e.json'].map((name, i) => ({ name, at: i === 0 ? 'x' : '', readable: false, counts: null })),
    },
  ];
  for (const c of cases) {
    it(c.name, () => assert.deepEqual(backupEntriesOf(c.answer), c.expected));
  }

  it('the newest readable backup is the first readable one of the host\'s order', () => {
    const entries = backupEntriesOf([
      { name: 'new.json', readable: false },
      { name: 'mid.json', readable: true, counts: COUNTS },
      { name: 'old.json', readable: true, counts: COUNTS },
    ]);
    assert.equal(newestReadable(entries)?.name, 'mid.json');
    assert.equal(newestReadable(entries.slice(0, 1)), null);
  });
});

describe('backup texts', () => {
  it('the time shows with its weekday; a time of another form shows the file\'s name', () => {
    assert.equal(backupTimeText({ name: 'a.json', at: '2026-08-09T23:59:07' }), '2026-08-09 周日 23:59:07');
    assert.equal(backupTimeText({ name: 'a.json', at: '2026-08-09 23:59:07' }), 'a.json');
    assert.equal(backupTimeText({ name: 'a.json', at: '' }), 'a.json');
  });

  it('the interval in minutes, or in seconds when shortened', () => {
    assert.equal(intervalText(600000), '10 分钟');
    assert.equal(intervalText(2000), '2 秒');
  });

  it('says why a backup was not written', () => {
    assert.equal(backupProblemText({ problem: 'too-large', bytes: 17 * 1048576 + 104858, maxBytes: 16 * 1048576 }),
      '数据有 17.1 MB，超过了自动备份 16 MB 的上限');
    assert.equal(backupProblemText({ problem: 'disk-full' }), '磁盘空间已满');
    assert.equal(backupProblemText({ problem: 'failed', detail: 'write failed: Permission denied' }),
      '备份文件写入出错（write failed: Permission denied）');
  });
});
