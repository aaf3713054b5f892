-- bianhao: the heading labels of the part tables. A heading's label gives its level (jibie, 1 to 5)
-- and its one-character code at that level (number); the part-cost calculations build each heading's
-- code path from them. Codes are upper-case letters that sort in the order the labels are used, so
-- the printed tables list headings in order; no level-1 code is "1", the code of the part root, and
-- none is "9", which fills a skipped level. The first row of a label decides.
CREATE TABLE bianhao (
    xu TEXT,
    jibie INTEGER,
    number TEXT
);
-- Sample reference data: the fifty labels the part editor offers, ten a level.
INSERT INTO bianhao (xu, jibie, number) VALUES ('一', 1, 'A');
INSERT INTO bianhao (xu, jibie, number) VALUES ('二', 1, 'B');
INSERT INTO bianhao (xu, jibie, number) VALUES ('三', 1, 'C');
INSERT INTO bianhao (xu, jibie, number) VALUES ('四', 1, 'D');
INSERT INTO bianhao (xu, jibie, number) VALUES ('五', 1, 'E');
INSERT INTO bianhao (xu, jibie, number) VALUES ('六', 1, 'F');
INSERT INTO bianhao (xu, jibie, number) VALUES ('七', 1, 'G');
INSERT INTO bianhao (xu, jibie, number) VALUES ('八', 1, 'H');
INSERT INTO bianhao (xu, jibie, number) VALUES ('九', 1, 'I');
INSERT INTO bianhao (xu, jibie, number) VALUES ('十', 1, 'J');
INSERT INTO bianhao (xu, jibie, number) VALUES ('(一)', 2, 'A');
INSERT INTO bianhao (xu, jibie, number) VALUES ('(二)', 2, 'B');
INSERT INTO bianhao (xu, jibie, number) VALUES ('(三)', 2, 'C');
INSERT INTO bianhao (xu, jibie, number) VALUES ('(四)', 2, 'D');
INSERT INTO bianhao (xu, jibie, number) VALUES ('(五)', 2, 'E');
INSERT INTO bianhao (xu, jibie, number) VALUES ('(六)', 2, 'F');
INSERT INTO bianhao (xu, jibie, number) VALUES ('(七)', 2, 'G');
INSERT INTO bianhao (xu, jibie, number) VALUES ('(八)', 2, 'H');
INSERT INTO bianhao (xu, jibie, number) VALUES ('(九)', 2, 'I');
INSERT INTO bianhao (xu, jibie, number) VALUES ('(十)', 2, 'J');
INSERT INTO bianhao (xu, jibie, number) VALUES ('1', 3, 'A');
INSERT INTO bianhao (xu, jibie, number) VALUES ('2', 3, 'B');
INSERT INTO bianhao (xu, jibie, number) VALUES ('3', 3, 'C');
INSERT INTO bianhao (xu, jibie, number) VALUES ('4', 3, 'D');
INSERT INTO bianhao (xu, jibie, number) VALUES ('5', 3, 'E');
INSERT INTO bianhao (xu, jibie, number) VALUES ('6', 3, 'F');
INSERT INTO bianhao (xu, jibie, number) VALUES ('7', 3, 'G');
INSERT INTO bianhao (xu, jibie, number) VALUES ('8', 3, 'H');
INSERT INTO bianhao (xu, jibie, number) VALUES ('9', 3, 'I');
INSERT INTO bianhao (xu, jibie, number) VALUES ('10', 3, 'J');
INSERT INTO bianhao (xu, jibie, number) VALUES ('(1)', 4, 'A');
INSERT INTO bianhao (xu, jibie, number) VALUES ('(2)', 4, 'B');
INSERT INTO bianhao (xu, jibie, number) VALUES ('(3)', 4, 'C');
INSERT INTO bianhao (xu, jibie, number) VALUES ('(4)', 4, 'D');
INSERT INTO bianhao (xu, jibie, number) VALUES ('(5)', 4, 'E');
INSERT INTO bianhao (xu, jibie, number) VALUES ('(6)', 4, 'F');
INSERT INTO bianhao (xu, jibie, number) VALUES ('(7)', 4, 'G');
INSERT INTO bianhao (xu, jibie, number) VALUES ('(8)', 4, 'H');
INSERT INTO bianhao (xu, jibie, number) VALUES ('(9)', 4, 'I');
INSERT INTO bianhao (xu, jibie, number) VALUES ('(10)', 4, 'J');
INSERT INTO bianhao (xu, jibie, number) VALUES ('1)', 5, 'A');
INSERT INTO bianhao (xu, jibie, number) VALUES ('2)', 5, 'B');
INSERT INTO bianhao (xu, jibie, number) VALUES ('3)', 5, 'C');
INSERT INTO bianhao (xu, jibie, number) VALUES ('4)', 5, 'D');
INSERT INTO bianhao (xu, jibie, number) VALUES ('5)', 5, 'E');
INSERT INTO bianhao (xu, jibie, number) VALUES ('6)', 5, 'F');
INSERT INTO bianhao (xu, jibie, number) VALUES ('7)', 5, 'G');
INSERT INTO bianhao (xu, jibie, number) VALUES ('8)', 5, 'H');
INSERT INTO bianhao (xu, jibie, number) VALUES ('9)', 5, 'I');
INSERT INTO bianhao (xu, jibie, number) VALUES ('10)', 5, 'J');
