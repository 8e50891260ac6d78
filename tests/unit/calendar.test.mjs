import { describe, it, mock, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  pad2, dateKeyOf, todayKey, weekdayName, isDayTypeToday, currentWeek, nowHHMM, nowHHMMSS,
  parseClock, rangeMinutes, addDaysToKey, daysBetween,
} from '../../ui/src/lib/calendar.js';
import { escapeHtml, html, markup, raw, setMarkup } from '../../ui/src/lib/html.js';

const local = (y, m, d, h = 12, min = 0, s = 0) => new Date(y, m - 1, d, h, min, s);

describe('dates', () => {
  afterEach(() => mock.timers.reset());

  it('today comes from the one clock', () => {
    mock.timers.enable({ apis: ['Date'], now: local(2026, 8, 5, 7, 5, 9) });
    assert.equal(todayKey(), '2026-08-05');
    assert.equal(nowHHMM(), '07:05');
    assert.equal(nowHHMMSS(), '07:05:09');
    assert.equal(weekdayName(), '周三');
  });

  it('date keys pad month and day', () => {
    assert.equal(dateKeyOf(local(2026, 1, 9)), '2026-01-09');
    assert.equal(dateKeyOf(local(2026, 12, 31, 23, 59)), '2026-12-31');
  });

  for (const [n, text] of [[0, '00'], [9, '09'], [12, '12'], [7, '07']]) {
    it(`pad2(${n}) = ${text}`, () => assert.equal(pad2(n), text));
  }

  it('the week runs Monday to Sunday', () => {
    assert.deepEqual(currentWeek(local(2026, 8, 9)), { monday: '2026-08-03', sunday: '2026-08-09' });
    assert.deepEqual(currentWeek(local(2026, 8, 10)), { monday: '2026-08-10', sunday: '2026-08-16' });
    assert.deepEqual(currentWeek(local(2026, 12, 31)), { monday: '2026-12-28', sunday: '2027-01-03' });
  });

  it('day arithmetic crosses months and years', () => {
    assert.equal(addDaysToKey('2026-03-01', -1), '2026-02-28');
    assert.equal(addDaysToKey('2026-12-31', 1), '2027-01-01');
    assert.equal(daysBetween('2026-08-01', '2026-08-10'), 9);
    assert.equal(daysBetween('2026-09-01', '2026-08-31'), -1);
  });

  const saturday = local(2026, 8, 8);
  const monday = local(2026, 8, 10);
  const dayTypes = [
    ['每天', true, true],
    ['工作日', false, true],
    ['节假日', true, false],
    ['', true, true],
    [undefined, true, true],
    ['周末', true, true],
  ];
  for (const [type, onSaturday, onMonday] of dayTypes) {
    it(`day type ${JSON.stringify(type)}: Saturday ${onSaturday}, Monday ${onMonday}`, () => {
      assert.equal(isDayTypeToday(type, saturday), onSaturday);
      assert.equal(isDayTypeToday(type, monday), onMonday);
    });
  }
});

describe('times of day', () => {
  const clocks = [
    ['07:30', 450], [' 7:30 ', 450], ['9:75', 615], ['24:00', 1440],
    ['7.30', undefined], ['07:3', undefined], ['123:00', undefined], ['', undefined], ['07:30-08:00', undefined],
  ];
  for (const [text, minutes] of clocks) {
    it(`parseClock(${JSON.stringify(text)}) = ${minutes}`, () => assert.equal(parseClock(text), minutes));
  }

  const ranges = [
    ['07:30-08:00', 30], ['23:30-01:00', 90], ['21:00', 0], ['08:00-08:00', 0], ['7.30-8.00', 0], ['7:30-8:00', 30],
    ['', 0], ['08:00-09:00-10:00', 0], [' 08:00 - 09:00 ', 60],
  ];
  for (const [text, minutes] of ranges) {
    it(`rangeMinutes(${JSON.stringify(text)}) = ${minutes}`, () => assert.equal(rangeMinutes(text), minutes));
  }
});

describe('markup', () => {
  it('escapes the four characters and leaves the apostrophe', () => {
    assert.equal(escapeHtml('a<b>"c"&d'), 'a&lt;b&gt;&quot;c&quot;&amp;d');
    assert.equal(escapeHtml("it's"), "it's");
    assert.equal(escapeHtml(5), '5');
  });

  it('the template escapes every value unless asked for raw markup', () => {
    const name = '<img src=x onerror=alert(1)>';
    const out = markup(html`<b title="${'"x"'}">${name}</b>${raw('<i>ok</i>')}${[1, '<', null]}${false}`);
    assert.equal(out, '<b title="&quot;x&quot;">&lt;img src=x onerror=alert(1)&gt;</b><i>ok</i>1&lt;');
  });

  it('setMarkup writes only markup that differs from what the element was last given', () => {
    // Enough of an element for setMarkup: each write makes fresh children.
    const writes = [];
    const element = {
      childNodes: [],
      get firstChild() {
        return this.childNodes[0] ?? null;
      },
      set innerHTML(text) {
        writes.push(text);
        this.childNodes = text === '' ? [] : [{ text }];
      },
    };
    setMarkup(element, html`<li>${'a&b'}</li>`);
    setMarkup(element, html`<li>${'a&b'}</li>`);
    assert.deepEqual(writes, ['<li>a&amp;b</li>']);
    setMarkup(element, [html`<li>c</li>`]);
    assert.deepEqual(writes, ['<li>a&amp;b</li>', '<li>c</li>']);
    // Children put there by anyone else are replaced, even by the same markup.
    element.childNodes = [{ text: 'other' }];
    setMarkup(element, [html`<li>c</li>`]);
    assert.equal(writes.length, 3);
    setMarkup(element, '');
    setMarkup(element, '');
    assert.deepEqual(writes.slice(3), ['']);
  });

  it('nested templates stay markup', () => {
    const rows = ['a&b', 'c'].map((t) => html`<li>${t}</li>`);
    assert.equal(markup(html`<ul>${rows}</ul>`), '<ul><li>a&amp;b</li><li>c</li></ul>');
  });
});
