import QtQuick
import QtTest
import QtQuick.Window
import Vocelle

// The statistics screen's pieces: the change chip, the bars, the weekday
// map, a trend chart, and the screen itself before any dictation.
Item {
    id: stage
    width: 800
    height: 600

    TestCase {
        id: test
        name: "StatsScreen"
        when: windowShown

        Component { id: chipC; DeltaChip { } }
        Component { id: barC; StatBar { width: 332 } }
        Component { id: latencyC; LatencyBar { width: 202 } }
        Component { id: heatC; RhythmHeatmap { } }
        Component { id: trendC; TrendChart { width: 400 } }
        Component { id: screenC; StatsScreen { width: 800; height: 600 } }

        function find(item, name) {
            if (item.objectName === name)
                return item
            const kids = item.children || []
            for (let i = 0; i < kids.length; ++i) {
                const hit = find(kids[i], name)
                if (hit)
                    return hit
            }
            return null
        }

        function test_deltaChip_data() {
            return [
                { tag: "up", pct: 12.4, text: "+12%", symbol: "arrow.up.right", spoken: "12 percent up", green: true },
                { tag: "down", pct: -3.6, text: "-4%", symbol: "arrow.down.right", spoken: "-4 percent down", green: false },
                { tag: "barely up", pct: 0.3, text: "+0%", symbol: "arrow.up.right", spoken: "0 percent up", green: true },
                { tag: "barely down", pct: -0.3, text: "0%", symbol: "arrow.down.right", spoken: "0 percent down", green: false },
                { tag: "nothing to compare", pct: undefined, text: "—", symbol: "minus", spoken: "no change", green: false },
            ]
        }
        function test_deltaChip(data) {
            const chip = createTemporaryObject(chipC, stage, { pct: data.pct })
            compare(chip.text, data.text)
            compare(chip.symbol, data.symbol)
            compare(chip.Accessible.name, data.spoken)
            compare(Qt.colorEqual(chip.tone, ThemeManager.palette.green), data.green)
        }

        function test_statBarFillsItsShareWithASliverAtLeast() {
            // 332 wide: 132 for the name, 40 for the count, 20 of spacing.
            const bar = createTemporaryObject(barC, stage, { label: "firefox", value: 30, maxValue: 120 })
            compare(bar.trackWidth, 140)
            compare(bar.fillWidth, 35)
            bar.value = 120
            compare(bar.fillWidth, 140)
            bar.value = 1
            bar.maxValue = 1000
            compare(bar.fillWidth, 4)
            compare(bar.Accessible.name, "firefox: 1")
        }

        function test_latencyBarSplitsTheWait() {
            const bar = createTemporaryObject(latencyC, stage, { transcribeMs: 300, cleanupMs: 100 })
            compare(bar.segments, [150, 50])
            bar.transcribeMs = 0
            bar.cleanupMs = 0
            compare(bar.segments, [2, 2])
        }

        function test_heatmapOutlinesEveryPeakAndTellsEachCell() {
            const cells = new Array(168).fill(0)
            cells[1 * 24 + 9] = 4   // Monday 9:00
            cells[2 * 24 + 14] = 3  // Tuesday 14:00
            cells[4 * 24 + 9] = 4   // Thursday 9:00
            const map = createTemporaryObject(heatC, stage, { cells: cells })
            compare(map.peak, 4)
            fuzzyCompare(map.opacities[2 * 24 + 14], 0.8, 1e-9)
            compare(map.tooltip(1, 9), "M 9:00 — 4")
            compare(map.tooltip(2, 14), "T 14:00 — 3")
            compare(map.tooltip(0, 0), "S 0:00 — 0")
            // 12 for the label and 24 cells of 14, all 3 apart.
            compare(map.implicitWidth, 12 + 24 * 14 + 24 * 3)
            compare(map.Accessible.name, "Dictations by hour and weekday")
        }

        // Pointing at a cell tells it; between cells no tip stays behind,
        // empty or not.
        function test_heatmapTipGoesBetweenCells() {
            const cells = new Array(168).fill(0)
            cells[1 * 24 + 9] = 4
            const map = createTemporaryObject(heatC, stage, { cells: cells })
            const pointer = find(map, "cellPointer")
            verify(pointer)
            const tip = pointer.tip
            // Monday (row 1) at 9: 15 points of label column, 17 per cell.
            mouseMove(map, 15 + 9 * 17 + 7, 17 + 7)
            tryVerify(() => tip.visible && tip.text === "M 9:00 — 4", 3000)
            mouseMove(map, 15 + 9 * 17 + 15.5, 17 + 7) // the gap after it
            verify(!(tip.visible && tip.text === ""), "an empty tip over the gap")
            tryVerify(() => !tip.visible, 1000, "the tip stayed over the gap")
            mouseMove(map, 15 + 10 * 17 + 7, 17 + 7)
            tryVerify(() => tip.visible && tip.text === "M 10:00 — 0", 3000)
            mouseMove(map, 15 + 10 * 17 + 7, 17 + 15.5)
            tryVerify(() => !tip.visible, 1000, "the tip stayed over the gap")
        }

        function test_trendChartLeavesOutDaysWithoutDictations() {
            const values = [], shown = [], names = []
            for (let i = 0; i < 30; ++i) {
                values.push(i % 4 === 0 ? 0 : 2)
                shown.push(i % 4 !== 0)
                names.push("day " + i)
            }
            const trend = createTemporaryObject(trendC, stage, { title: "Faster than typing", headline: "2.0×",
                                                                values: values, shown: shown, dayNames: names })
            compare(trend.chart.points.length, 22)
            compare(trend.chart.valueTicks, [0, 1, 2])
            compare(trend.chart.dayLabels, ["day 0", "day 7", "day 14", "day 21", "day 28"])
            trend.shown = []
            compare(trend.chart.points.length, 30)
        }

        // Either the empty state or the report, never both.
        function test_theEmptyStateStandsInForTheReport() {
            const screen = createTemporaryObject(screenC, stage)
            waitForRendering(screen)
            const empty = DictationModel.history.length === 0
            compare(find(screen, "emptyState").visible, empty)
            for (const name of ["hero", "tiles", "records", "trends", "rhythm", "vocabulary", "underTheHood"])
                compare(find(screen, name).visible, !empty, name)
        }

        // The typing-speed stepper grows with the text beside it: at the
        // largest text its box still stands taller than its label.
        function test_typingStepperGrowsWithTheText() {
            for (const scale of [1, 1.5]) {
                ThemeManager.setComfortValues(scale, 0, 0, false)
                const screen = createTemporaryObject(screenC, stage)
                waitForRendering(screen)
                const stepper = find(screen, "typingStepper")
                const box = find(screen, "typingStepperBox")
                const label = stepper.children[0]
                verify(box.height >= label.height * 1.2,
                       "the box is " + box.height + " high beside a label " + label.height + " high at text size " + scale)
                screen.destroy()
            }
            ThemeManager.setComfortValues(1, 0, 0, false)
        }

        // The typing test opens once, over the main window, and closes with
        // every other sheet.
        function test_typingTestIsASheet() {
            const screen = createTemporaryObject(screenC, stage)
            screen.openTypingTest()
            const sheet = screen.typingTestWindow
            verify(sheet)
            tryVerify(() => sheet.visible)
            compare(sheet.transientParent, screen.Window.window)
            screen.openTypingTest()
            compare(screen.typingTestWindow, sheet)
            AppDelegate.closeSheets()
            compare(screen.typingTestWindow, null)
        }
    }
}
